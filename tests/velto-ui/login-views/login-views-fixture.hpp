#pragma once
// The login views' environment: a configuration folder of their own (the UI
// language, the update message file), the service settings, the journal, a
// program folder whose data folder holds the test's pages, and a web-page
// opener that records instead of starting a browser.

#include "journal-records.hpp"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <string>

namespace login_views_test {

class LoginViewsTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// The UI language of global.ini.
	void setLanguage(const QString &locale);
	// Settings lines, written and loaded.
	void useSettings(const QByteArray &text);
	// A page of the data folder's "webpage" folder.
	void writePage(const QString &fileName, const QByteArray &html);
	void removePage(const QString &fileName);
	// Points the program folder at the build's run folder and its pages.
	void useShippedPages();
	QString configRoot() const { return m_configRoot; }

	bool hasMessage(const std::string &text) const;
	int countMessages(const std::string &text) const;
	// The module of the first click recorded on that control, "" when none.
	std::string stepModule(const std::string &controls) const;

	// Pages handed to the browser, in order.
	QList<QUrl> opened;

private:
	QString m_configRoot;
	QString m_programDir;
};

} // namespace login_views_test
