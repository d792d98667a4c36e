/*
 * Shows the address of an uploaded log, copies it, or opens the analyzer page with it as a
 * parameter.
 */
#include "window-log-reply.hpp"

#include "locale.hpp"
#include "shortcut-filter.hpp"
#include "ui_OBSLogReply.h"

#include <host-api/settings.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QUrlQuery>

OBSLogReply::OBSLogReply(QWidget *parent, const QString &url, bool crash) : QDialog(parent), ui(new Ui::OBSLogReply)
{
	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
	ui->setupUi(this);
	ui->urlEdit->setText(url);
	if (crash) {
		// A crash report gets no analyze button, only copying.
		ui->analyzeURL->hide();
		ui->description->setText(lookup_text("LogReturnDialog.Description.Crash"));
	}
	installEventFilter(CreateShortcutFilter(this));
}

OBSLogReply::~OBSLogReply() = default;

QUrl OBSLogReply::analyzerUrl(const QString &logUrl)
{
	QUrl url(vto::settings::value(vto::settings::k_log_analyzer_url));
	// Encoded whole, so "&", "?" and "=" stay inside the one value.
	QUrlQuery query;
	// For example, "a&b" is added as "a%26b".
	query.addQueryItem("log_url", QString::fromLatin1(QUrl::toPercentEncoding(logUrl)));
	// Replaces any query the configured address already had.
	url.setQuery(query);
	return url;
}

void OBSLogReply::on_copyURL_clicked()
{
	QGuiApplication::clipboard()->setText(ui->urlEdit->text());
}

void OBSLogReply::on_analyzeURL_clicked()
{
	const QUrl url = analyzerUrl(ui->urlEdit->text());
	// An empty or relative analyzer address has no host, and then nothing is opened.
	if (url.host().isEmpty())
		return;
	QDesktopServices::openUrl(url);
}
