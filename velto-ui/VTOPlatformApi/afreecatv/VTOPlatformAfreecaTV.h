#pragma once
// An AfreecaTV channel's platform: its broadcast settings read from the
// dashboard, the stream key and password read from its pages with the
// channel's login cookie, the category tree, the title saved back, and its
// items of the back end's start and chat parameters.

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <QString>

#include <vector>

// The broadcast settings of one channel, as last loaded from its dashboard
// and pages or saved; the update form sends them back unchanged.
struct AfreecaTVBroadcastInfo {
	QString userId;
	bool hasPassword = false;
	QString password;
	QString categoryNo;
	// Names from the root to categoryNo, joined with " > ".
	QString categoryName;
	QString title;
	QString rtmpServer;
	// userId, "-", then the key scraped from the main page.
	QString streamKey;
	QString hashtags;
	QString broadGrade;
	QString broadHidden;
	QString broadTuneOut;
	QString paidPromotion;
};

// One node of the service's category tree.
struct AfreecaTVCategory {
	QString cateName;
	// The value sent back as "category".
	QString cateNo;
	QString uccCate;
	QString display = QStringLiteral("1");
	std::vector<AfreecaTVCategory> children;
};

class VTOPlatformAfreecaTV : public VTOPlatformBase {
	Q_OBJECT
public:
	using VTOPlatformBase::VTOPlatformBase;
	int getServiceType() const override { return 7; }

	// ---- State (read and written by VTOAPIAfreecaTV and the dialog) ----
	AfreecaTVBroadcastInfo &getLiveInfo() { return m_liveInfo; }
	const AfreecaTVBroadcastInfo &getLiveInfo() const { return m_liveInfo; }

	AfreecaTVBroadcastInfo m_liveInfo;
	// Loaded once on demand, then reused for the life of the object.
	std::vector<AfreecaTVCategory> m_categories;
	// The service closed the chat of the running broadcast.
	bool m_IsChatDisabled = false;
	// What the last failure alert described; the dialog shows it after a failed save.
	QString m_failedText;

	// TODO(VTOPlatformAfreecaTV): the requests, the dialog step and the overrides.

signals:
	// The user confirmed an expired-login alert: the open dialog rejects itself.
	void closeDialogByExpired();
};
