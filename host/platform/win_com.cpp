/*
 * Enters a single-threaded COM apartment and leaves it only if entering succeeded.
 */
#include "platform/win_com.h"

#include <objbase.h>
#include <windows.h>

ComApartment::ComApartment() {
    _initialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (_initialised)
        ::CoUninitialize();
}
