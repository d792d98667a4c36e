#pragma once
// The device capture types under the ids the program asks for. libobs keeps
// a type for the rest of the process, and the cases of a program share it:
// whichever case registers them first, they offer the devices the running
// case set, none unless it set some.

#include <obs.h>

#include <vector>

namespace settings_dialog_test {

struct CaptureDevice {
	const char *name;
	const char *id;
};

inline std::vector<CaptureDevice> &captureInputs()
{
	static std::vector<CaptureDevice> devices;
	return devices;
}

inline std::vector<CaptureDevice> &captureOutputs()
{
	static std::vector<CaptureDevice> devices;
	return devices;
}

inline obs_properties_t *captureProperties(const std::vector<CaptureDevice> &devices)
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *list =
		obs_properties_add_list(props, "device_id", "Device", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
	for (const CaptureDevice &device : devices)
		obs_property_list_add_string(list, device.name, device.id);
	return props;
}

inline void registerCaptureTypes()
{
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	for (const bool input : {true, false}) {
		obs_source_info info = {};
		info.id = input ? "pulse_input_capture" : "pulse_output_capture";
		info.type = OBS_SOURCE_TYPE_INPUT;
		info.output_flags = OBS_SOURCE_AUDIO;
		info.get_name = [](void *) { return "Audio capture test"; };
		info.create = [](obs_data_t *, obs_source_t *) -> void * {
			static int instance;
			return &instance;
		};
		info.destroy = [](void *) {};
		if (input)
			info.get_properties = [](void *) { return captureProperties(captureInputs()); };
		else
			info.get_properties = [](void *) { return captureProperties(captureOutputs()); };
		obs_register_source(&info);
	}
}

} // namespace settings_dialog_test
