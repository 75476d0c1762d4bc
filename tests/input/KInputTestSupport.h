#pragma once
// A fresh input manager over null devices, and a fresh control manager, for
// tests that set the devices' state by hand.
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "platform/input/KNullInputDevices.h"

#include <gtest/gtest.h>

class KNullInputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KInputMgr::Destroy();
        KControlMgr::Destroy();
        auto devices = std::make_unique<KNullInputDevices>();
        Devices = devices.get();
        KInputMgr::Instance().SetDevices(std::move(devices));
    }
    void TearDown() override
    {
        KInputMgr::Destroy();
        KControlMgr::Destroy();
    }

    KInputMgr& Input() { return KInputMgr::Instance(); }
    KControlMgr& Controls() { return KControlMgr::Instance(); }

    // A game controller (read as pad 0) or a plain joystick in the device list.
    void AttachController(const char* name, bool gameController)
    {
        KControllerInfo info;
        info.InstanceName = name;
        info.ProductName = name;
        info.IsGameController = gameController;
        Devices->Controllers.push_back(info);
        if (gameController)
            Devices->PadsPresent[0] = true;
    }

    void PressKey(int code, bool down = true) { Devices->Keys[code] = down ? 0x80 : 0; }

    KNullInputDevices* Devices = nullptr;
};
