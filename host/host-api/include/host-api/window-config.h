#pragma once
// The side bar's features. The key text of a feature id names its section in
// the global configuration (where its window keeps "geometry" and
// "showMode") and the object name of its side-bar button.

#include <QObject>
#include <QString>

class QWidget;

class WindowConfigEnum {
	Q_GADGET

public:
	enum FeatureId {
		BeautyConfig = 1,
		GiphyStickersConfig = 2,
		BgmConfig = 3,
		AlertMessageConfig = 4,
		ChatConfig = 5,
		VirtualbackgroundConfig = 7,
		VeltoStickersConfig = 8,
		VirtualCameraConfig = 9,
		DrawPenConfig = 10,
		RemoteChatConfig = 11,
		RemoteControlConfig = 12,
		CameraAppConfig = 13,
		SceneTemplateConfig = 14,
		Zrb2bBrowserSettingsConfig = 15,
		DualOutputConfig = 16,
	};
	Q_ENUM(FeatureId)
};

// The key text of a feature id; empty for an id that is no feature.
QString vto_feature_id_key(int featureId);

// Moves a top-level window left until its right edge lies inside its
// screen's available area (never past that area's left edge).
void vto_window_right_margin_fit(QWidget *window);
