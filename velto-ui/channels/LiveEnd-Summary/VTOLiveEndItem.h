#pragma once
// One channel's line of the end summary: avatar and badge, service name,
// live title, whether the back end's relay reached it, the counters its
// service reports, its share address and, for the shopping live, the tip button. Built from a copy of the channel's
// record; it never asks a service itself.

#include <QFrame>
#include <QString>
#include <QVariantMap>

class ComplexHeaderIcon;
class QHBoxLayout;
class QLabel;
class VTOImageTextButton;

class VTOLiveEndItem : public QFrame {
	Q_OBJECT

public:
	VTOLiveEndItem(const QString &uuid, QWidget *parent = nullptr);
	~VTOLiveEndItem() override;

	// Re-cuts the live title to the row's width now.
	void updateLiveTitle();
	// What the back end's relay said of the channel; empty when it said nothing.
	QString relayResultText() const;
	// A count as the row shows it: digits grouped by commas, "0" for
	// anything that is not a whole 64-bit number.
	static QString formatCount(const QString &text);

signals:
	void tipButtonClick();

public slots:
	void shareButtonClicked();

private:
	void setupForm();
	void updateIcon();
	void updateCounters();
	void updateRelayResult();
	bool isShoppingRow() const;

	QVariantMap record;
	QString shareUrl;
	QString channelName;

	QWidget *contentWidget = nullptr;
	ComplexHeaderIcon *channelIcon = nullptr;
	QWidget *nameWidget = nullptr;
	QLabel *channelLabel = nullptr;
	QLabel *dotLabel = nullptr;
	QLabel *liveTitleLabel = nullptr;
	QLabel *relayLabel = nullptr;
	QWidget *statusWidget = nullptr;
	QHBoxLayout *counLayout = nullptr;
	VTOImageTextButton *shareButton = nullptr;
	QWidget *tipWidget = nullptr;
	VTOImageTextButton *tipButton = nullptr;
};
