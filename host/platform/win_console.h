#pragma once
// Console for a GUI program: attach to the parent's console, or open one when a debugger is present.
#include <functional>

// `resyncStreams` is called after a new console replaced the standard streams.
void AttachOrCreateConsole(const std::function<void()>& resyncStreams = {});
