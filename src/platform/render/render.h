// Everything game code needs from the render seam.
#pragma once
#include "platform/render/bounds.h"
#include "platform/render/image.h"
#include "platform/render/material.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/sorting_group.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_mask.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/window.h"
