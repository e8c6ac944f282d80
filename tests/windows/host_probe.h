#pragma once
// Exit code bits of windows_host_probe in its console mode, and its answer to a wrong set-up.

inline constexpr int kProbeHasConsole = 1;      // CONOUT$ opens: the process has a console
inline constexpr int kProbeStreamsReopened = 2; // the resync callback ran after a new console
inline constexpr int kProbeStdoutIsConsole = 4; // the C runtime's stdout writes to a console
inline constexpr int kProbeUsage = 64;
