// Everything game code needs from the audio seam.
#pragma once
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer_group.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
