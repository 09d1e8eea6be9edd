// Everything game code needs from the physics seam.
#pragma once
#include "platform/physics/collider2d.h"
#include "platform/physics/collision.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"
