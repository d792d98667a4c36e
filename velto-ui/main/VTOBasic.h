#pragma once
// The studio's main window: the OBS-derived main window plus what the
// studio adds around it.

#include "window-basic-main.hpp"

class RUZOriravAPI;
class VTOMainView;

class VTOBasic : public OBSBasic {
	Q_OBJECT
public:
	explicit VTOBasic(QWidget *parent = nullptr);
	~VTOBasic() override;

	// The process's main window, null before it exists and after it is gone.
	static VTOBasic *instance();

	VTOMainView *getMainView() const;
	RUZOriravAPI *getApi() const;

	// ---- Start-up work called by OBSBasic::OBSInit (VTOBasic-startup.cpp) ----

	// False when start-up must end quietly (sign-in not completed).
	bool runStartupWork();
	// Loads the scene collection of the profile; `hasLaunchFile` when a
	// collection was handed over at launch.
	void loadProfile(const char *savePath, const char *sceneCollection, bool hasLaunchFile);
	void VTOInit();

public slots:
	void OnSideBarButtonClicked(int id);
	void singletonWakeup();
	void onPopupSettingView(const QString &tab, const QString &group);
	void restoreSideBarWindowsVisible();
};
