/*
 * Writes to the parent's console where there is one; otherwise only a process under a debugger
 * gets a new console, and just then are stdout and stderr reopened on it.
 */
#include "platform/win_console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

void AttachOrCreateConsole(const std::function<void()>& resyncStreams) {
    if (::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!::IsDebuggerPresent() || !::AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    if (resyncStreams)
        resyncStreams();
}
