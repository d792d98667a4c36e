#pragma once
// The bar over the two previews of dual output: an eye button for each
// canvas, a caption over each preview with the icons of the channels that
// stream that side, and a settings button opening the video settings.

#include <libwidgetkit/ChannelDefines.h>

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

class VTODualOutputTitle : public QFrame {
	Q_OBJECT
public:
	explicit VTODualOutputTitle(QWidget *parent = nullptr);

	// For tests and the controller: the widgets by role.
	QPushButton *horizontalEye() const { return hPreviewButton; }
	QPushButton *verticalEye() const { return vPreviewButton; }
	QRadioButton *settingsButton() const { return settingButton; }
	QWidget *horizontalRow() const { return hRow; }
	QWidget *verticalRow() const { return vRow; }
	QLabel *horizontalCaption() const { return hTitleLabel; }
	QLabel *verticalCaption() const { return vTitleLabel; }
	QLabel *horizontalDot() const { return hCircleLabel; }
	QLabel *verticalDot() const { return vCircleLabel; }
	// The channel UUIDs of a side's icons, in row order.
	QStringList platformIcons(bool horizontal) const;
	bool hasPlatform(bool horizontal) const { return horizontal ? hasHPlatform : hasVPlatform; }
	bool namesShown(bool horizontal) const { return horizontal ? hNamesShown : vNamesShown; }

signals:
	void showHPlatformName(bool bVisible);
	void showVPlatformName(bool bVisible);

public slots:
	void onPlatformChanged(const QString &uuid, channel_data::ChannelDualOutput outputType);
	void addPlatformIcon(const QString &uuid, bool bMain);
	bool removePlatformIcon(QHBoxLayout *layout, const QString &uuid);
	bool removePlatformIcon(const QString &uuid);
	void initPlatformIcon();
	void showHorizontalDisplay(bool visible);
	void showVerticalDisplay(bool visible);
	void checkSettingButtonWidth();
	void checkHPlatformTooLarge();
	void checkHPlatformIsEnough();
	void checkVPlatformTooLarge();
	void checkVPlatformIsEnough();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void resizePaltformParent();
	// The caption row centred in its area, squeezed when the area is short.
	void placeRow(bool horizontal);

private:
	// What one side's fitting works on.
	struct Side {
		QWidget *area;
		QWidget *row;
		QHBoxLayout *layout;
		QLabel *title;
		bool &namesShown;
		bool &titleShown;
		int &namesWidth;
		int &titleWidth;
		bool hasPlatform;
	};
	Side side(bool horizontal);
	void checkTooLarge(bool horizontal);
	void checkIsEnough(bool horizontal);
	// Queued to the bar's event loop; dropped once the bar is gone.
	void post(void (VTODualOutputTitle::*slot)());
	void connectLater();

	QPushButton *hPreviewButton = nullptr;
	QPushButton *vPreviewButton = nullptr;
	QWidget *hArea = nullptr;
	QWidget *hRow = nullptr;
	QLabel *hTitleLabel = nullptr;
	QLabel *hCircleLabel = nullptr;
	QWidget *vArea = nullptr;
	QWidget *vRow = nullptr;
	QLabel *vTitleLabel = nullptr;
	QLabel *vCircleLabel = nullptr;
	QHBoxLayout *hRowLayout = nullptr;
	QHBoxLayout *vRowLayout = nullptr;
	QRadioButton *settingButton = nullptr;
	int settingButtonFullWidth = 0;
	bool hasHPlatform = false;
	bool hasVPlatform = false;
	bool handleLayoutEvents = true;
	bool hNamesShown = true;
	bool hTitleShown = true;
	int hNamesWidth = 0;
	int hTitleWidth = 0;
	bool vNamesShown = true;
	bool vTitleShown = true;
	int vNamesWidth = 0;
	int vTitleWidth = 0;
};
