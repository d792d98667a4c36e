#pragma once
// The host library's general front-end callbacks: feature-use records that
// the program and its plug-ins report through vto_send_analog. The
// application makes one; it lives for the rest of the process.

#include <host-api/analog.h>

class VTOGeneralFrontendAPI : public vto_frontend_general_callbacks {
public:
	// To the platform core's analytics, one record per type; types it does
	// not know send nothing. From another thread the record is sent from the
	// main thread's event loop.
	void vto_send_analog(AnalogType type, const QVariantMap &fields) override;
};
