#pragma once
// The device id the live-commerce service knows this installation by.

#include <QString>

// A UUID kept in the global configuration ([General] TorvuShoppingDeviceId),
// made on first use; the same for the whole run even without a front end.
QString vto_get_torvushopping_deviceId();
