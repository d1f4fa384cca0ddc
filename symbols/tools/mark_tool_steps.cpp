/*
 * Lends a new entity to the property dialog and gives ownership back only if it is accepted.
 */
#include "symbols/tools/mark_tool_steps.h"

#include "command/command.h"
#include "entity/entity.h"

std::unique_ptr<CEntity> ConfirmedByProperties(std::unique_ptr<CEntity> entity)
{
    if (!entity)
        return nullptr;
    TEntityList only{entity.get()};
    if (!CCommand::ShowEntityProperties(only))
        return nullptr;
    return entity;
}
