/*
 * Gives the policy tests a manager in a known state and a view of what it holds. PolicyTest points
 * the configuration at a temporary home, starts a journal and resets the shared manager around
 * each test. A test then writes downloaded copies with writeLibrary() and lets the manager read
 * them. Results are checked through the peer, which reads members without the re-read a getter may
 * start, and through the journal, where reloads() counts those re-reads.
 */
#pragma once
// The policy store against files of a fresh user folder: downloaded copies
// written where the resource library unpacks them, members read through a
// peer, and the store's log records read back from the journal.

#include "VTOPlatformApi/VTOSyncServerManager.h"

#include "journal-records.hpp"

#include <harness/test-env.h>

#include <host-api/host-api.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

// The references lead into the policy that is current at the time of the call, so fetch them again
// after a reload instead of keeping them.
class VTOSyncServerManagerTestPeer {
public:
	using M = VTOSyncServerManager;
	// The published policy itself, changed in place: tests read and seed
	// it on one thread, between the store's own calls.
	static M::Policy &edit(M *m) { return const_cast<M::Policy &>(*m->policy()); }
	static QVariantMap &fps(M *m) { return edit(m).platformFPSMap; }
	static QMap<int, M::RtmpDestination> &destinations(M *m) { return edit(m).destinations; }
	static QVariantMap &rtmpFps(M *m) { return edit(m).rtmpFPSMap; }
	static std::optional<int> &bitrate(M *m) { return edit(m).iMultiplePlatformMaxBitrate; }
	static QStringList &whiteList(M *m) { return edit(m).torvuPlatformWhiteList; }
	static QVariantMap &streamService(M *m) { return edit(m).streamService; }
	static QVariantMap &liveTime(M *m) { return edit(m).platformLiveTimeLimit; }
	static QVariantMap &remote(M *m) { return edit(m).remoteControlPlatformsInfo; }
	static QVariantMap &versions(M *m) { return edit(m).platformVersionInfo; }
	static QString &termOfUse(M *m) { return edit(m).torvushoppingTermofUse; }
	static QString &operationPolicy(M *m) { return edit(m).torvushoppingOperationPolicy; }
	static QString &notes(M *m) { return edit(m).torvushoppingNotes; }
	static QString &notice(M *m) { return edit(m).noticeOnAutomaticExtractionOfProductSections; }
	static QString &voluntary(M *m) { return edit(m).voluntaryReviewProducts; }
	static QJsonArray &categories(M *m) { return edit(m).productCategoryJsonArray; }
	static QString &whip(M *m) { return edit(m).twitchWhipServer; }
	static QStringList &platforms(M *m) { return edit(m).supportedPlatforms; }
	static QVariantMap &platformsMap(M *m) { return edit(m).supportedPlatformsMap; }
	static QJsonObject &login(M *m) { return edit(m).loginObject; }
	static QJsonObject &channel(M *m) { return edit(m).channelJsonObject; }
	static QVariantList &guide(M *m) { return edit(m).newResolutionGuide; }
	static QString &discord(M *m) { return edit(m).strDiscordUrl; }
	static QJsonObject &watermark(M *m) { return edit(m).watermarkObject; }
	static QJsonObject &outro(M *m) { return edit(m).outroObject; }
	static QString &license(M *m) { return edit(m).openSourceLicense; }
	// Held by the manager itself and not by the published policy, so a test that changes it has to
	// put it back.
	static QJsonObject &defaultPublish(M *m) { return m->m_defaultPublishObject; }
};

namespace policy_test {

using Peer = VTOSyncServerManagerTestPeer;

// Returns snprintf's result, the length the full path needs, so a value of size or more means the
// path was cut.
inline int config_in_home(char *buffer, size_t size, const char *name)
{
	const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

inline QByteArray json(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

class PolicyTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto_set_config_path(config_in_home);
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		manager = VTOSyncServerManager::instance();
		// The manager is shared by all tests in the process. Members filled by an earlier test
		// would otherwise answer from memory and no file would be read.
		manager->resetForTesting();
	}
	void TearDown() override
	{
		manager->resetForTesting();
		vto_set_config_path(nullptr);
	}

	// A downloaded copy of a policy file.
	static void writeLibrary(const QString &name, const QByteArray &data)
	{
		// A failed ASSERT leaves only this helper; the calling test carries on with the failure
		// recorded.
		ASSERT_TRUE(vto::test::writeFile(VTOSyncServerManager::libraryPolicyFolder() + "/" + name, data));
	}
	// Counts exact matches; a record without a message counts as an empty one.
	static size_t count(const std::string &message)
	{
		size_t n = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			n += record.value("message", "") == message;
		return n;
	}
	// The total since the journal started, so tests compare two readings to get the re-reads in
	// between.
	static size_t reloads()
	{
		return count("sync server status: start update policy publish and policy platform json object");
	}

	VTOSyncServerManager *manager = nullptr;
};

} // namespace policy_test
