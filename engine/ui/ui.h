// The UI widget package: layout root, widgets, tweens, the UI camera and the UI system.
#pragma once

#include "engine/ui/atlas.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/knob.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget.h"
