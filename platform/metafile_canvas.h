// Kept so older includes still build; the metafile code lives in platform/metafile/.
#pragma once
#include "platform/metafile/metafile_canvas.h"
