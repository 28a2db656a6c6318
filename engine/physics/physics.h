// Everything game code needs for physics: bodies, colliders, layers, contacts and ray casts.
#pragma once

#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
