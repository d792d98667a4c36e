#pragma once
// The resolution guide: the resolution, frame rate and bit rate each
// streaming destination expects, written into the profile on request; the
// check of a channel's output against its destination's limits with the
// small warning it shows; and the modal guide dialog listing the
// destinations. Every operation runs on the UI thread.

#include "B2BResolutionGuideItem.h"
#include "GuideTips/ResolutionTips/ResolutionCannotTip.h"

#include <libassetkit/assetkit.h>

#include <QJsonObject>
#include <QList>

#include <libwidgetkit/VTODialogView.h>

#include <QPointer>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class QSpacerItem;
class QWidget;

// A parsed resolution choice.
struct ResolutionPara {
	uint32_t width = 0;
	uint32_t height = 0;
	int fps = 0;
	// kbit/s; 0 keeps the current bit rate.
	int bitrate = 0;
	// Seconds; -1 keeps the current key-frame interval.
	int keyInterval = -1;
};

class ResolutionGuidePage : public VTODialogView {
	Q_OBJECT

public:
	// Busy outputs, as bits; a value above 1 means that outputs are busy.
	enum OutputState {
		Living = ResolutionCannotTip::Living,
		Recording = ResolutionCannotTip::Recording,
		VirtualCam = ResolutionCannotTip::VirtualCam,
		OtherOutput = ResolutionCannotTip::OtherOutput,
	};

	// ---- presets, lookups and apply -------------------------------------------
	// The guide entries, read once and kept for the run.
	static QVariantList getResolutionItems();
	// The entry's "PreferResolution" (case ignored), else "(1280x720/30FPS)".
	static QString getPreferResolutionStringOfPlatform(const QString &platform);
	static ResolutionPara getPreferResolutionOfPlatform(const QString &platform);
	// The first three numbers of the text: width, height, frame rate.
	static ResolutionPara parseResolution(const QString &text);
	static bool applyResolution(const ResolutionPara &para, bool setBase, bool vertical);
	// False, writing nothing, while an output is active.
	static bool setVideoResolution(int width, int height, int fps, bool setBase, bool vertical);
	static bool setBitrateAndKeyInterval(int bitrate, int keyInterval);
	static bool setPlatformPreferResolution(const QString &platform);

	// ---- checks -----------------------------------------------------------------
	static void checkResolutionForChannel(QWidget *parent, const QString &uuid);
	static void checkResolutionAndShowTip(QWidget *parent, const QString &platform, int dataType, bool vertical);
	static bool isResolutionSupported(const QString &platform, int dataType, bool vertical);
	static void showInvalidResolutionTip(QWidget *parent, const QString &platformDisplayName);
	static int getOutputState();
	// The failure notice, shown over the main view after the caller returned.
	static void showSetResolutionFailedAlert();

	// Tests: how long the invalid-resolution tip stays and the delay before
	// the dialog makes room for its cannot-change tip (5000 and 500 ms).
	static void setIntervals(int tipMs, int spacerDelayMs);
	// Tests: the entry list read again and the intervals as they start.
	static void resetForTesting();

	// ---- the dialog ---------------------------------------------------------------
	using BeforeApply = std::function<bool(const QString &platform, const QString &resolution)>;
	using AfterChange = std::function<void()>;

	// Closes an open guide first; a null parent takes the main view.
	static ResolutionGuidePage *createInstance(QWidget *parent);
	// Modal; the main frame's resolution button stays checked meanwhile.
	static void showResolutionGuide(QWidget *parent, AfterChange afterChange, BeforeApply beforeApply);
	// Opens the guide over widget, which is closed after a change (a dialog
	// rejected); whoever owns it deletes it.
	static void showResolutionGuideCloseAfterChange(QWidget *widget);
	static bool confirmApplyResolution(const QString &platform, const QString &resolution);
	// The open guide, or null.
	static ResolutionGuidePage *current();

	explicit ResolutionGuidePage(QWidget *parent = nullptr);
	~ResolutionGuidePage() override;

	void setBeforeApply(BeforeApply callback) { m_beforeApply = std::move(callback); }
	void setAfterChange(AfterChange callback) { m_afterChange = std::move(callback); }
	bool isB2BMode() const { return m_b2bMode; }
	// The spacer that keeps the rows clear of the cannot-change tip; null when none.
	QSpacerItem *tipSpacer() const { return m_spacer; }
	QLabel *cannotTipLabel() const { return m_cannotTip.label; }

	// ---- the cloud-B2B presets ------------------------------------------------------
	// The kinds of showB2BError.
	enum B2BError { B2BNoPreset = 0, B2BRequestFailed = 1, B2BNoNetwork = 2, B2BServiceDisabled = 3 };
	// Records of the "services" array; starts the thumbnails' downloads.
	QList<B2BResolutionPara> parseServiceStreamingPreset(const QJsonObject &object);
	void initB2BItems();
	void saveThumbnailIcons();
	void showB2BError(int kind);
	// The download path of a thumbnail file name; empty when the name would
	// leave the thumbnail folder.
	static QString getThumbnailFilePath(const QString &fileName);
	// The thumbnail's file name: the preset's place and a digest of its URL,
	// with the URL's image suffix (png otherwise).
	static QString thumbnailFileName(const QString &url, int index);
	// The round icon of the preset at that place (from 1).
	static QString thumbnailIconPath(int index);
	bool b2bBusy() const { return m_b2bRequesting || m_b2bDownloading; }

signals:
	void visibilityChanged(bool isVisible);
	void resolutionUpdated();
	void sigSetResolutionFailed();
	void downloadThumbnailFinish();

public slots:
	void onUserSelectedResolution(const QString &selection);
	void on_B2BTab_clicked();
	void on_otherTab_clicked();
	void on_updateButton_clicked();
	void on_CloseBtn_clicked();
	void updateItemsState();
	void updateSpace(bool isAdd = true);

protected:
	bool event(QEvent *event) override;
	void changeEvent(QEvent *event) override;

private:
	struct Form;
	static int spacerDelayMs();
	void buildForm();
	void retranslate();
	void buildRows();
	void setupTabs();

	std::unique_ptr<Form> ui;
	BeforeApply m_beforeApply;
	AfterChange m_afterChange;
	ResolutionCannotTip m_cannotTip;
	QSpacerItem *m_spacer = nullptr;
	bool m_b2bMode = false;
	QList<B2BResolutionPara> m_b2bList;
	std::list<vto::rsm::UrlAndHowSave> m_thumbnailList;
	bool m_b2bRequesting = false;
	bool m_b2bDownloading = false;
};
