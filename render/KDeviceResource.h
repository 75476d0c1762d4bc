#pragma once
// Anything that holds GPU objects which a device loss destroys: told when the
// device is lost (release them) and when it is reset (recreate them). Such an
// object adds itself to the renderer when it makes its objects and removes
// itself when it is destroyed.
class KDeviceResource {
public:
    virtual ~KDeviceResource() = default;
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceReset() = 0;
};
