#pragma once
// The control strip a channel capsule shows over itself while hovered:
// switching the channel on or off, its output side in dual output, its live
// information or editor, its share page and the disconnect menu.

#include <QFrame>
#include <QMenu>
#include <QProxyStyle>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace Ui {
class ChannelConfigPannel;
}

// The side menu draws its icons at 28 px.
class CustomStyle : public QProxyStyle {
	Q_OBJECT

public:
	using QProxyStyle::QProxyStyle;
	int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
			const QWidget *widget = nullptr) const override;
};

class ChannelConfigPannel : public QFrame {
	Q_OBJECT

public:
	enum OUTPUTDIRECTION { horizontal = 0, vertical = 1, none = 2 };
	Q_ENUM(OUTPUTDIRECTION)

	explicit ChannelConfigPannel(QWidget *parent = nullptr);
	~ChannelConfigPannel() override;

	void setChannelID(const QString &uuid);
	void updateUi();
	void updateDualOutputIcon(bool dualOutputOn);
	void updateSpacing(bool dualOutputOn);

	bool eventFilter(QObject *watched, QEvent *event) override;

	// True while the more menu runs: the capsule keeps the panel open.
	bool m_isMoreMenuShown = false;

protected:
	void changeEvent(QEvent *event) override;

private slots:
	void on_showInfoBtn_clicked();
	void on_ShareBtn_clicked();
	void on_ConfigBtn_clicked();
	void on_EnableSwitch_toggled(bool checked);
	void askDeleteChannel();
	void onShowDualoutputMenu();

private:
	void updateControls(const QVariantMap &record);
	void checkExclusiveChannel(bool &handled);
	void checkSameServiceChannel(bool &handled);
	void setHorizontalOutput();
	void setVerticalOutput();
	void setNoOutput();
	void setOutput(int output, const char *limitText);
	void showHorizontalIcon();
	void showVerticalIcon();
	void showNoneIcon();
	void showDirection(int direction, bool visible, const char *orientation);
	void resetMenuIcons();
	void setSwitchCheckedQuietly(bool checked);
	bool confirm(const QString &text);
	void showSelectionError(const QString &text);
	void openServicePage(const QString &baseUrl, const QString &encodedPath);

	std::unique_ptr<Ui::ChannelConfigPannel> ui;
	QString m_channelID;
	bool m_isDeleting = false;
	bool m_isDualMenuShown = false;
	int m_outputDirection = none;
	// Outlives the menu that uses it.
	std::unique_ptr<CustomStyle> m_menuStyle;
	QMenu m_dualMenu;
};
