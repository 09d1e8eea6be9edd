// Everything game code needs from the physics seam.
#pragma once
#include "platform/physics/collider2d.h"
#include "platform/physics/collision.h"
#include "platform/physics/fixed_joint2d.h"
#include "platform/physics/hinge_joint2d.h"
#include "platform/physics/joint2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/slider_joint2d.h"
#include "platform/physics/target_joint2d.h"
#include "platform/physics/wheel_joint2d.h"
