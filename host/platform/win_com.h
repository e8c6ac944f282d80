#pragma once
// COM for the UI thread, initialised apartment-threaded for the lifetime of the object.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool initialised() const { return _initialised; }

private:
    bool _initialised = false;
};
