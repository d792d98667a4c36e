#pragma once
// An AfreecaTV channel's platform: its broadcast settings read from the
// dashboard, the stream key and password read from its pages with the
// channel's login cookie, the category tree, the title saved back, and its
// items of the back end's start and chat parameters.

#include "VTOPlatformApi/VTOPlatformBase.h"

class VTOPlatformAfreecaTV : public VTOPlatformBase {
	Q_OBJECT
public:
	using VTOPlatformBase::VTOPlatformBase;
	int getServiceType() const override { return 7; }
	// TODO(VTOPlatformAfreecaTV): the state, the requests, the dialog step and the overrides.

signals:
	// The user confirmed an expired-login alert: the open dialog rejects itself.
	void closeDialogByExpired();
};
