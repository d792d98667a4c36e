/*
 * Builds one guide row from an entry map and finds its icon files. setItemInfo picks the icon,
 * stores the apply string on the button, turns the description lines into a small HTML table and
 * lets addBitrateGuideLink append a link row to it. The table label is created in setItemInfo, so
 * the link step can only follow it. The entry is kept in m_info, from which retranslate takes the
 * resolution text again after a language change.
 */
#include "ResolutionGuideItem.h"
#include "resolution-guide-row.hpp"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/source-names.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "GuidePage";
constexpr const char *k_library_folder = "VeltoCast/resources/library/Library_Policy_PC";

// The cell is inserted as markup, not as text, so the caller must escape what it puts in.
// setItemInfo escapes each description line, and addBitrateGuideLink escapes the address and the
// caption before building its anchor.
QString bullet_row(const QString &cell)
{
	return QStringLiteral("<tr><th style=\"padding-top:4px;color:#666666;font-size:10px;\">&bull;</th>"
			      "<td style=\"padding-left:5px;font-weight:normal;line-height:18px;color:#bababa;\">%1"
			      "</td></tr>")
		.arg(cell);
}

} // namespace

struct ResolutionGuideItem::Form {
	QHBoxLayout *horizontalLayout_2 = nullptr;
	QFrame *IconFrame = nullptr;
	ComplexHeaderIcon *PlatformIcon = nullptr;
	QLabel *PlatformName = nullptr;
	QFrame *MiddleFrame = nullptr;
	QLabel *ResolutionLabel = nullptr;
	QPushButton *ResolutionApplyBtn = nullptr;
	QFrame *DescriptionLabel = nullptr;
};

QString ResolutionGuideItem::libraryIconPath(const QString &fileName)
{
	// The leading backslash is tested separately because not every platform counts such a path as
	// absolute.
	if (fileName.isEmpty() || QDir::isAbsolutePath(fileName) || fileName.startsWith(QLatin1Char('\\')))
		return {};
	// Both separators split the name, so "icons\a.png" and "icons/a.png" give the same parts. Any
	// "." or ".." part rejects the whole name, as in "icons/../../a.png", instead of being
	// resolved.
	const QStringList parts = fileName.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
	if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
		return {};
	const QString folder = vto_get_user_path(QString::fromLatin1(k_library_folder));
	if (folder.isEmpty())
		return {};
	const QString candidate = QDir(folder).filePath(parts.join(QLatin1Char('/')));
	const QFileInfo info(candidate);
	if (!info.isFile())
		return {};
	// A link inside the folder may still point out of it.
	const QString root = QFileInfo(folder).canonicalFilePath();
	// Both paths are canonical here, with links resolved, so the prefix test compares real
	// locations. The added slash keeps a sibling folder whose name merely begins with the
	// library's name from matching. The caller still gets the unresolved candidate.
	const QString file = info.canonicalFilePath();
	if (root.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
		return {};
	return candidate;
}

QString ResolutionGuideItem::platformIconPath(const QString &platformName)
{
	const QString tag = getPlatformImageFromName(platformName, TagIcon, QString(), QStringLiteral(".*profile"));
	if (!tag.isEmpty() && QFileInfo::exists(tag))
		return tag;
	// Without the downloaded policy library no service has a tag icon.
	QString key = platformName.toLower();
	// Reduces the name to the form used in the resource file names: "My Live-TV 2" becomes
	// "mylivetv2". If no such resource exists, the default platform icon is returned.
	key.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
	const QString own = QStringLiteral(":/resource/images/resolution-guide/platform-%1.svg").arg(key);
	return QFileInfo::exists(own) ? own : QStringLiteral(":/channels/resource/images/platform-default.svg");
}

ResolutionGuideItem::ResolutionGuideItem(QWidget *parent) : QFrame(parent), ui(std::make_unique<Form>())
{
	setObjectName(QStringLiteral("ResolutionGuideItem"));
	resize(693, 43);
	setBaseSize(660, 70);
	setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

	ui->horizontalLayout_2 = new QHBoxLayout(this);
	ui->horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	ui->horizontalLayout_2->setSpacing(0);

	// The helper fills in this pointer, and the name label is then added to the same layout, to
	// the right of the icon.
	QHBoxLayout *iconLayout = nullptr;
	ui->IconFrame = resolution_guide_icon(this, ui->PlatformIcon, iconLayout);
	// The tag icon may be the generic one: the name says which service it is.
	ui->PlatformName = new QLabel(ui->IconFrame);
	ui->PlatformName->setObjectName(QStringLiteral("PlatformName"));
	ui->PlatformName->setWordWrap(true);
	iconLayout->addSpacing(10);
	iconLayout->addWidget(ui->PlatformName, 1, Qt::AlignLeft | Qt::AlignVCenter);
	ui->horizontalLayout_2->addWidget(ui->IconFrame, 0, Qt::AlignTop);

	ui->MiddleFrame = resolution_guide_middle(this, "ResolutionLabel", ui->ResolutionLabel, ui->ResolutionApplyBtn);
	ui->horizontalLayout_2->addWidget(ui->MiddleFrame, 0, Qt::AlignTop);

	ui->DescriptionLabel = new QFrame(this);
	ui->DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
	ui->DescriptionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	ui->DescriptionLabel->setFrameShape(QFrame::NoFrame);
	ui->DescriptionLabel->setFrameShadow(QFrame::Plain);
	ui->horizontalLayout_2->addWidget(ui->DescriptionLabel);

	retranslate();
}

ResolutionGuideItem::~ResolutionGuideItem() = default;

void ResolutionGuideItem::retranslate()
{
	setWindowTitle(QCoreApplication::translate("ResolutionGuideItem", "Frame"));
	ui->PlatformIcon->setText(QString());
	// Before setItemInfo has stored an entry the label stays blank.
	ui->ResolutionLabel->setText(m_info.isEmpty() ? QString()
						      : m_info.value(QStringLiteral("PreferResolution")).toString());
	ui->ResolutionApplyBtn->setText(QCoreApplication::translate("ResolutionGuideItem", "ResolutionGuide.Apply"));
}

void ResolutionGuideItem::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() == QEvent::LanguageChange)
		retranslate();
}

// Meant to be called once per row: it creates the description layout and label and connects the
// apply button, none of which is undone by a later call.
void ResolutionGuideItem::setItemInfo(const QVariantMap &entry)
{
	const QString name = entry.value(QStringLiteral("channel_name")).toString();
	QString iconPath = platformIconPath(name);
	const QString icon = entry.value(QStringLiteral("icon")).toString();
	if (!icon.isEmpty()) {
		const QString candidate = libraryIconPath(icon);
		if (!candidate.isEmpty()) {
			log_info(true, k_module, __FILE__, __LINE__, "use sync server path ! path is %s",
				 candidate.toUtf8().constData());
			iconPath = candidate;
		} else {
			// The rejected name is left out of the log, and iconPath still holds the platform icon
			// chosen above.
			log_warn(false, k_module, __FILE__, __LINE__,
				 "guide icon is not a file inside the library; the platform icon is used");
		}
	}
	ui->PlatformIcon->setPixmap(iconPath, QSize(34, 34), true);
	ui->PlatformName->setText(translatePlatformName(name));

	// Guide entries name the type "data_type"; channel records use the library's key.
	const QString typeKey =
		entry.contains(QStringLiteral("data_type")) ? QStringLiteral("data_type") : channel_data::g_data_type;
	// Types above 2 get a small extra badge on the icon. An entry without a type reads as 1 and
	// gets none.
	if (VTOChannelDataAPI::readValue<int>(entry, typeKey, 1) > 2)
		ui->PlatformIcon->setPlatformPixmap(channel_data::g_defualtPlatformSmallIcon, QSize(18, 18), true);

	const QString prefer = entry.value(QStringLiteral("PreferResolution")).toString();
	ui->ResolutionLabel->setText(prefer);
	// The destination and its resolution travel as one string, for example
	// "Twitch:1920x1080/60FPS", which the click handler emits unchanged.
	ui->ResolutionApplyBtn->setProperty("link", name + QLatin1Char(':') + prefer);
	connect(ui->ResolutionApplyBtn, &QPushButton::clicked, this,
		[this] { emit sigResolutionSelected(ui->ResolutionApplyBtn->property("link").toString()); });

	// The description map is keyed by upper-case language codes. A language missing from it gives
	// an empty text, and so a table without rows.
	const QString language = vto_get_current_language_short_str().toUpper();
	const QString text = entry.value(QStringLiteral("AllResolutionDecription")).toMap().value(language).toString();
	QString rows;
	for (const QString &line : text.split(QRegularExpression(QStringLiteral("\n")), Qt::SkipEmptyParts))
		rows += bullet_row(line.toHtmlEscaped());

	auto *layout = new QVBoxLayout(ui->DescriptionLabel);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	m_blockLabel = new QLabel(ui->DescriptionLabel);
	m_blockLabel->setObjectName(QStringLiteral("blockLabel"));
	m_blockLabel->setWordWrap(true);
	m_blockLabel->setTextFormat(Qt::RichText);
	m_blockLabel->setText(QStringLiteral("<table >%1</table>").arg(rows));
	m_blockLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	m_blockLabel->setMargin(1);
	layout->addWidget(m_blockLabel);

	// The description is dropped for this service, but the label stays, so the link added next can
	// still be shown in it.
	if (name.contains(QLatin1String("YouTube"), Qt::CaseInsensitive))
		m_blockLabel->setText(QString());
	addBitrateGuideLink(entry.value(QStringLiteral("BitrateGuide")).toString());
	m_info = entry;
}

void ResolutionGuideItem::addBitrateGuideLink(const QString &url)
{
	if (url.isEmpty())
		return;
	// A downloaded address: only a web page is offered and opened.
	const QUrl page(url, QUrl::StrictMode);
	if (!vto::isWebPage(page)) {
		log_warn(false, k_module, __FILE__, __LINE__, "bit-rate guide link is not a web page; not shown");
		return;
	}
	// Both values go through a single arg call, so an escape such as "%1F" in the encoded address
	// is not taken for a placeholder when the caption is filled in.
	const QString link =
		QStringLiteral("<a href=\"%1\"><span style=\"padding-left:15px;text-decoration:none;font-weight:normal;"
			       "line-height:18px;color:#effc35;\">%2</span></a>")
			.arg(page.toString(QUrl::FullyEncoded).toHtmlEscaped(),
			     QCoreApplication::translate("ResolutionGuideItem", "Bitrate.Guide").toHtmlEscaped());
	QString text = m_blockLabel->text();
	const QString row = bullet_row(link);
	// With a table present, the row goes in just before its closing tag, which is the last 8
	// characters. An emptied label has no table, so a new one is built around the row.
	if (text.endsWith(QLatin1String("</table>")))
		text.insert(text.size() - int(qstrlen("</table>")), row);
	else
		text = QStringLiteral("<table >%1</table>").arg(row);
	m_blockLabel->setText(text);
	// With external links on, QLabel would open the address itself and not emit linkActivated.
	// Off, each activation goes through vto::openWebPage.
	m_blockLabel->setOpenExternalLinks(false);
	m_blockLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
	connect(m_blockLabel, &QLabel::linkActivated, this,
		[](const QString &target) { vto::openWebPage(QUrl(target, QUrl::StrictMode)); });
}

void ResolutionGuideItem::setItemEnabled(bool enabled)
{
	ui->MiddleFrame->setEnabled(enabled);
}
