// Steps the mark tools share.
#pragma once

#include <memory>

class CEntity;

// Opens the property dialog on the new entity alone: the entity on OK,
// null (the entity deleted) on Cancel or without a dialog.
std::unique_ptr<CEntity> ConfirmedByProperties(std::unique_ptr<CEntity> entity);
