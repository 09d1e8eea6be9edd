// Everything game code needs from the network seam.
#pragma once
#include "platform/net/analytics.h"
#include "platform/net/browser.h"
#include "platform/net/http.h"
#include "platform/net/reachability.h"
