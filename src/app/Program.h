#pragma once

#include <functional>

#include "platform/Application.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::app {

// The lock file in the product's folder that one running updater holds.
inline constexpr const char* kFolderLockName = "vadoveru_lumbrano.lock";

// The program's entry sequence on an application object that already exists; returns the exit code.
// mainFormCreated, when given, sees the update form right after it is created (tests use it).
int RunProgram(platform::Application& application,
               const std::function<void(update::Tfrmvelkoupdate&)>& mainFormCreated = {});

} // namespace vadoveru::app
