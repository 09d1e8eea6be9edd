// The box type lives in the core; kept here for the render seam's includes.
#pragma once
#include "platform/core/bounds.h"
