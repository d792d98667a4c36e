#pragma once
// Feature-use analytics records as the host library passes them on: the
// application registers the receiver once, which sends one record per type.

#include <QString>
#include <QVariantMap>

enum AnalogType : int {
	ANALOG_VIRTUAL_BACKGROUND = 1,
	ANALOG_BEAUTY_EFFECT = 2,
	ANALOG_DRAW_PEN = 3,
	ANALOG_SOURCE = 4,
	ANALOG_FILTER = 5,
	ANALOG_MUSIC_SOURCE = 6,
	ANALOG_VIRTUAL_CAMERA = 7,
	ANALOG_OUTPUT_GUIDE = 8,
	ANALOG_B2B_LOGIN = 9,
	ANALOG_ERROR_CODE = 10,
};

// The receiver of every vto_send_analog.
class vto_frontend_general_callbacks {
public:
	virtual ~vto_frontend_general_callbacks() = default;
	virtual void vto_send_analog(AnalogType type, const QVariantMap &fields) = 0;
};

// The receiver for the rest of the process; it must outlive every call.
void vto_frontend_set_general_callbacks_internal(vto_frontend_general_callbacks *callbacks);
// Clears the receiver only when it is still `callbacks` (tests put one in
// for a while).
void vto_frontend_clear_general_callbacks(vto_frontend_general_callbacks *callbacks);

// To the registered receiver, on the calling thread; without one the record
// is dropped, which the log says once.
void vto_send_analog(AnalogType type, const QVariantMap &fields);

// What a filter-use record calls the filter type: its libobs type id; empty
// for none.
QString vto_get_analog_filter_id(const char *filterTypeId);
