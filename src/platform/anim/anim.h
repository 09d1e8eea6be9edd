// Everything game code needs from the animation seam.
#pragma once
#include "platform/anim/animation_clip.h"
#include "platform/anim/animation_curve.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
