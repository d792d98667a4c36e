/*
 * Builds the about dialog and fills its text browser with the supporters, the authors or the
 * licence. The constructor creates the widgets through setupUi, sets their texts and connects the
 * labels at the bottom to the Show methods. The supporters' JSON is read from the main window,
 * which also holds the fetch thread, so neither depends on this dialog staying open. Authors and
 * licence are read from data files again at each click.
 */
#include "window-basic-about.hpp"

#include "clickable-label.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "remote-text.hpp"
#include "window-basic-main.hpp"

#include <host-api/settings.h>

#include <nlohmann/json.hpp>
#include <obs.h>
#include <util/platform.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first two addresses become links on labels; the other two are only printed as text when a
// data file gives none.
constexpr const char *k_about_donate_url = "https://obsproject.com/contribute";
constexpr const char *k_about_involved_url = "https://github.com/obsproject/obs-studio/blob/master/CONTRIBUTING.md";
constexpr const char *k_about_authors_url = "https://github.com/obsproject/obs-studio/blob/master/AUTHORS";
constexpr const char *k_about_license_url = "https://github.com/obsproject/obs-studio/blob/master/COPYING";

// Both values go in through one arg call, so a percent sign in the address is not taken for the
// second placeholder.
QString about_link(const char *url, const char *key)
{
	return QStringLiteral("&nbsp;&nbsp;<a href='%1'>%2</a>").arg(QString::fromUtf8(url), lookup_text(key));
}

void about_make_link_label(QLabel *label)
{
	label->setTextInteractionFlags(Qt::TextBrowserInteraction);
	label->setOpenExternalLinks(true);
}

// The data file's text, or the address to look at instead.
QString about_data_file_text(const char *file, const char *url)
{
	// A missing path, a failed read (null) and an empty file all end in the error text below. The
	// buffer comes from libobs, hence bfree, which accepts null.
	std::string path;
	if (get_data_file_path(file, path)) {
		char *text = os_quick_read_utf8_file(path.c_str());
		const QString content = QString::fromUtf8(text ? text : "");
		bfree(text);
		if (!content.isEmpty())
			return content;
	}
	return lookup_text("About.Error").arg(QString::fromUtf8(url));
}

} // namespace

// Every widget gets the dialog or the bottom row as its Qt parent, which frees it; the members set
// here are plain pointers.
void Ui::OBSAbout::setupUi(QDialog *dialog)
{
	if (dialog->objectName().isEmpty())
		dialog->setObjectName(QStringLiteral("OBSAbout"));
	dialog->resize(840, 519);
	auto *outer = new QVBoxLayout(dialog);
	outer->setObjectName(QStringLiteral("verticalLayout_2"));
	outer->setContentsMargins(0, 0, 0, 0);

	auto *top = new QHBoxLayout();
	top->setObjectName(QStringLiteral("horizontalLayout_2"));
	top->setSpacing(30);
	top->setContentsMargins(30, 10, 6, 6);
	icon = new QLabel(dialog);
	icon->setObjectName(QStringLiteral("icon"));
	icon->setFixedSize(256, 256);
	icon->setPixmap(QPixmap(QStringLiteral(":/res/images/obs.png")));
	icon->setScaledContents(true);
	top->addWidget(icon);

	auto *right = new QVBoxLayout();
	right->setObjectName(QStringLiteral("verticalLayout"));
	right->setSpacing(0);
	// Appends to the right column, so the order of the calls is the order on screen.
	auto label = [&](const char *objectName) {
		auto *made = new QLabel(dialog);
		made->setObjectName(QString::fromUtf8(objectName));
		right->addWidget(made);
		return made;
	};
	name = label("name");
	name->setText(QStringLiteral("VeltoCast"));
	version = label("version");
	info = label("info");
	info->setWordWrap(true);
	info->setText(lookup_text("About.Info"));
	contribute = label("contribute");
	contribute->setWordWrap(true);
	donate = label("donate");
	getInvolved = label("getInvolved");
	right->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
	textBrowser = new QTextBrowser(dialog);
	textBrowser->setObjectName(QStringLiteral("textBrowser"));
	textBrowser->setOpenExternalLinks(true);
	right->addWidget(textBrowser);
	top->addLayout(right);
	outer->addLayout(top);

	widget = new QWidget(dialog);
	widget->setObjectName(QStringLiteral("widget"));
	widget->setMinimumHeight(60);
	auto *bottom = new QHBoxLayout(widget);
	bottom->setObjectName(QStringLiteral("horizontalLayout"));
	bottom->setSpacing(0);
	bottom->setContentsMargins(0, 0, 0, 0);
	auto page = [&](const char *objectName) {
		auto *made = new ClickableLabel(widget);
		made->setObjectName(QString::fromUtf8(objectName));
		made->setAlignment(Qt::AlignCenter);
		bottom->addWidget(made);
		return made;
	};
	about = page("about");
	authors = page("authors");
	license = page("license");
	outer->addWidget(widget);
	dialog->setWindowTitle(lookup_text("About"));
}

// Expects an array of objects with name, link and amount. Text that doesn't parse, or another kind
// of value, gives the heading alone.
QString about_supporters_html(const std::string &json)
{
	QString html = QStringLiteral("<h1>Top Patreon contributors:</h1><p style=\"font-size:16px;\">");
	// With false as the last argument a syntax error throws nothing and yields a discarded value,
	// which is not an array.
	const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
	if (!parsed.is_array())
		return html;
	bool largeOpen = true;
	bool first = true;
	for (const nlohmann::json &entry : parsed) {
		auto text = [&](const char *key) {
			// An entry that isn't an object takes the end iterator, so it reads as empty text
			// instead of making find throw.
			const auto found = entry.is_object() ? entry.find(key) : entry.end();
			return found != entry.end() && found->is_string()
				       ? QString::fromStdString(found->get<std::string>())
				       : QString();
		};
		long long amount = 0;
		if (entry.is_object()) {
			const auto found = entry.find("amount");
			if (found != entry.end() && found->is_number())
				amount = found->get<long long>();
		}
		const QString name = text("name");
		QString link = text("link");
		// The list comes from outside: only web pages become links, never
		// a local file or another program's scheme.
		const QString scheme = QUrl(link).scheme().toLower();
		// A missing link or one without a scheme is dropped here too, and the name is then shown
		// as plain text.
		if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
			link.clear();
		// The first amount below 5000 closes the large paragraph for good. Amounts of 9000, 5000,
		// 4999 and 8000 give two large names, then two small ones: the last stays small because
		// largeOpen is never set again.
		if (largeOpen && amount < 5000) {
			largeOpen = false;
			html += QStringLiteral("</p>");
		} else if (!first) {
			html += QStringLiteral("<br/>");
		}
		first = false;
		// Escaping covers double quotes as well, so an address can't end the href attribute early.
		if (!link.isEmpty())
			html += QStringLiteral("<a href=\"%1\">").arg(link.toHtmlEscaped());
		html += name.toHtmlEscaped();
		if (!link.isEmpty())
			html += QStringLiteral("</a>");
	}
	return html;
}

OBSAbout::OBSAbout(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::OBSAbout>())
{
	ui->setupUi(this);
	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

	ui->version->setText(QString::fromUtf8(obs_get_version_string()) + QStringLiteral(" (64 bit)"));
	ui->contribute->setText(lookup_text("About.Contribute"));
	// Deleting the label also takes it out of its layout. The pointer is null from then on, so
	// later uses of donate must check it.
	if (launch_switches::steam) {
		delete ui->donate;
		ui->donate = nullptr;
	} else {
		ui->donate->setText(about_link(k_about_donate_url, "About.Donate"));
		about_make_link_label(ui->donate);
	}
	ui->getInvolved->setText(about_link(k_about_involved_url, "About.GetInvolved"));
	about_make_link_label(ui->getInvolved);

	// The link target is a dummy; the pages change through the clicked signals connected below.
	const auto pageLink = [](const char *key) { return "<a href='#'>" + lookup_text(key) + "</a>"; };
	ui->about->setText(pageLink("About"));
	ui->authors->setText(pageLink("About.Authors"));
	ui->license->setText(pageLink("About.License"));
	connect(ui->about, &ClickableLabel::clicked, this, &OBSAbout::ShowAbout);
	connect(ui->authors, &ClickableLabel::clicked, this, &OBSAbout::ShowAuthors);
	connect(ui->license, &ClickableLabel::clicked, this, &OBSAbout::ShowLicense);

	ui->name->setProperty("themeID", "aboutName");
	ui->version->setProperty("themeID", "aboutVersion");
	ui->info->setProperty("themeID", "aboutInfo");
	for (QLabel *page :
	     {static_cast<QLabel *>(ui->about), static_cast<QLabel *>(ui->authors), static_cast<QLabel *>(ui->license)})
		page->setProperty("themeID", "aboutHLayout");

	OBSBasic *main = App() ? App()->GetMainWindow() : nullptr;
	if (!main)
		return;
	// Text already there, or a thread already held by main, means that no new request is started.
	if (!main->supporterJson.empty() || main->supporterFetchThread) {
		ShowAbout();
		return;
	}
	const std::string url = vto::settings::value(vto::settings::k_about_supporters_url).trimmed().toStdString();
	if (url.empty())
		return;
	// curl counts whole seconds; a bound below one second still gets one.
	const int timeoutMs = vto::settings::value(vto::settings::k_about_timeout_ms).toInt();
	// Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 2000 ms stays 2.
	const int timeoutSeconds = std::max(1, (timeoutMs + 999) / 1000);
	auto thread = std::make_unique<RemoteTextThread>(url, "application/json", std::string(), timeoutSeconds);
	// Slots run in the order they were connected. Main must get the result first, because
	// ShowAbout ignores the signal's arguments and reads main->supporterJson.
	connect(thread.get(), &RemoteTextThread::Result, main, &OBSBasic::UpdatePatronJson);
	connect(thread.get(), &RemoteTextThread::Result, this, &OBSAbout::ShowAbout);
	// Started only after both connections are made, so no result can be missed, and through main's
	// pointer, since the local one is empty after the move.
	main->supporterFetchThread = std::move(thread);
	main->supporterFetchThread->start();
}

OBSAbout::~OBSAbout() = default;

// Leaves the browser as it is while main has no supporter text.
void OBSAbout::ShowAbout()
{
	OBSBasic *main = App() ? App()->GetMainWindow() : nullptr;
	if (!main || main->supporterJson.empty())
		return;
	ui->textBrowser->setHtml(about_supporters_html(main->supporterJson));
}

// Set as plain text, so angle brackets in the file are shown and not read as tags.
void OBSAbout::ShowAuthors()
{
	ui->textBrowser->setPlainText(about_data_file_text("authors/AUTHORS", k_about_authors_url));
}

void OBSAbout::ShowLicense()
{
	ui->textBrowser->setPlainText(about_data_file_text("license/gplv2.txt", k_about_license_url));
}
