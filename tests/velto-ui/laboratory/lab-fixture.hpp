#pragma once
// A fresh lab tree per case, a local lab host, and zips built to order.

#include "laboratory/VTOLaboratoryManage.h"

#include <harness/http-server.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace lab_test {

// The signed-in user's token, which the catalogue request carries.
inline constexpr const char *k_lab_user_token = "tok-lab-user";

struct ZipEntry {
	QString name;
	QByteArray data;
	// Unix file type and mode of the entry; a plain file unless set.
	mode_t mode = S_IFREG | 0644;
};

// A zip holding the entries, byte for byte as given.
QByteArray makeZip(const QList<ZipEntry> &entries);

struct InstallOutcome {
	bool called = false;
	bool ok = false;
	int error = -1;
};

class LabTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	VTOLaboratoryManage *lab() const { return VTOLaboratoryManage::instance(); }
	QString root() const { return lab()->getLabRootPath(); }
	QString url(const QString &path) const { return server.baseUrl() + path; }
	// A catalogue entry; settings as given.
	static QJsonObject entry(int id, const QString &type, const QString &version, const QJsonObject &settings,
				 bool needInstall = true);
	// Writes the user copy of the catalogue and loads it as a start would.
	void useCatalogue(const QList<QJsonObject> &labs);
	void serve(const QString &path, const QByteArray &body, int status = 200);
	// downloadLabZipFile, waited for (bounded); nullopt when the callback
	// never came.
	InstallOutcome install(const QString &id);
	// Writes settings of the lab host and catalogue address.
	void writeSettings(const QString &host, const QString &catalogueUrl);

	vto::test::LocalHttpServer server;
	QString settingsPath;
};

} // namespace lab_test
