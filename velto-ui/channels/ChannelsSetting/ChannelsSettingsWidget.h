#pragma once
// The dialog in which the user picks the channels the strip displays. The
// tiles edit a working copy; only OK (or the login button) writes the
// display states that changed back to the channel store.

#include <libwidgetkit/VTODialogView.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class ChannelItem;
class GeometryDelegate;
class QPushButton;

namespace Ui {
class ChannelsSettingsWidget;
}

class ChannelsSettingsWidget : public VTODialogView {
	Q_OBJECT
public:
	explicit ChannelsSettingsWidget(QWidget *parent = nullptr);
	~ChannelsSettingsWidget() override;

	// Builds the tiles and selects the filter item at filterIndex (0: all channels).
	void setChannelsInfo(const QMap<QString, QVariantMap> &records, int filterIndex);
	// The filter of that exact platform name; all channels when it has none.
	void setChannelsInfo(const QMap<QString, QVariantMap> &records, const QString &platformName);
	int exec() override;

public slots:
	void on_ChannelsListCombox_currentTextChanged(const QString &text);
	void onSelectionChanged(const QString &uuid, bool isSelected);
	void on_ApplySettingsBtn_clicked();
	void on_Cancel_clicked();
	void on_GotoLoginBtn_clicked();
	void setGuidePageInfo(const QString &platfom);
	void updateChannelUi(const QString &uuid);

protected:
	void closeEvent(QCloseEvent *event) override;
	void changeEvent(QEvent *event) override;

private:
	// The platforms the filter offers, custom RTMP presets left out.
	static QStringList filterPlatforms(const QStringList &platforms);
	void initComboBox(const QStringList &platforms);
	bool hasDisplayedChannel() const;
	bool isCustomFilterCurrent() const;
	QString currentFilter() const;
	void applyChanges();
	void uiStep(const QString &action) const;

	std::unique_ptr<Ui::ChannelsSettingsWidget> ui;
	QMap<QString, QVariantMap> m_channelsInfo;
	QMap<QString, QVariantMap> m_initialInfos;
	// Owned by the list widget.
	QMap<QString, ChannelItem *> m_items;
	GeometryDelegate *m_delegate = nullptr;
	QPushButton *m_comboButton = nullptr;
	bool m_isApplying = false;
};
