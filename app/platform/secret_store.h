#pragma once
// Protects small secrets (the remembered password, the API token) for the current user before they are
// stored in the preferences. Windows: the system's per-user data protection. Linux: an authenticated
// cipher under a random per-user key kept in the Secret Service, or in a key file only the user can read.
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class SecretStore {
public:
    // Base64 of the protected bytes; empty when protection failed.
    static QCoro::Task<QString> protect(const QString& plain);
    // The plain text, or nullopt when the value does not decode: not base64, another key, tampered.
    static QCoro::Task<std::optional<QString>> unprotect(const QString& base64);

    // Test seams (Linux): where the key file lives, how long a keychain call may take, and forgetting
    // what this run learnt about the key (the key held in memory, a keychain that did not answer) so
    // that the next call loads it again as at a new start.
    static void setKeyFileForTest(const QString& path);
    static void setKeychainTimeoutForTest(std::chrono::milliseconds timeout);
    static void forgetKeyForTest();
    // Where the key of this process came from: "keychain", "file", or empty when none is loaded.
    static QString keySourceForTest();
};
