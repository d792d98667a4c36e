/*
 * Builds and fills the row for one B2B preset. The constructor creates the child widgets with
 * placeholder texts, setItemInfo stores the preset and replaces them, and a click on the apply
 * button emits the preset's texts as one string. m_para is the shared state: retranslate and
 * reloadIcon both read it, so a language change or a finished thumbnail download can refresh the
 * row without the preset being passed in again.
 */
#include "B2BResolutionGuideItem.h"

#include "ResolutionGuideItem.h"
#include "ResolutionGuidePage.h"
#include "resolution-guide-row.hpp"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOElideLabel.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr const char *k_module = "GuidePage";
} // namespace

// Holds plain pointers and owns nothing: the widgets are children of the item, and Qt deletes them
// with it.
struct B2BResolutionGuideItem::Form {
	QFrame *IconFrame = nullptr;
	ComplexHeaderIcon *PlatformIcon = nullptr;
	QFrame *MiddleFrame = nullptr;
	VTOElideLabel *templateName = nullptr;
	QPushButton *ResolutionApplyBtn = nullptr;
	QLabel *output_FPS = nullptr;
	QLabel *bitrate = nullptr;
	QLabel *keyframeInterval = nullptr;
};

B2BResolutionGuideItem::B2BResolutionGuideItem(QWidget *parent) : QFrame(parent), ui(std::make_unique<Form>())
{
	setObjectName(QStringLiteral("B2BResolutionGuideItem"));
	resize(857, 40);
	setBaseSize(660, 70);
	setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

	auto *row = new QHBoxLayout(this);
	row->setObjectName(QStringLiteral("horizontalLayout_2"));
	row->setSpacing(0);

	QHBoxLayout *iconLayout = nullptr;
	ui->IconFrame = resolution_guide_icon(this, ui->PlatformIcon, iconLayout);
	row->addWidget(ui->IconFrame, 0, Qt::AlignTop);

	ui->MiddleFrame = resolution_guide_middle(this, "templateName", ui->templateName, ui->ResolutionApplyBtn);
	row->addWidget(ui->MiddleFrame, 0, Qt::AlignTop);

	ui->output_FPS = new QLabel(this);
	ui->output_FPS->setObjectName(QStringLiteral("output_FPS"));
	row->addWidget(ui->output_FPS);
	ui->bitrate = new QLabel(this);
	ui->bitrate->setObjectName(QStringLiteral("bitrate"));
	row->addWidget(ui->bitrate);
	ui->keyframeInterval = new QLabel(this);
	ui->keyframeInterval->setObjectName(QStringLiteral("keyframeInterval"));
	row->addWidget(ui->keyframeInterval);

	retranslate();
}

// Defined here, where Form is a complete type; unique_ptr cannot delete the forward declaration
// the header has.
B2BResolutionGuideItem::~B2BResolutionGuideItem() = default;

void B2BResolutionGuideItem::retranslate()
{
	setWindowTitle(QCoreApplication::translate("B2BResolutionGuideItem", "Frame"));
	ui->ResolutionApplyBtn->setText(QCoreApplication::translate("B2BResolutionGuideItem", "ResolutionGuide.Apply"));
	// The preset's own texts once it is filled; the form's placeholders before.
	const bool filled = !m_para.templateName.isEmpty() || !m_para.resolution.isEmpty();
	ui->templateName->setText(filled ? m_para.templateName
					 : QCoreApplication::translate("B2BResolutionGuideItem", "templateName"));
	ui->output_FPS->setText(filled ? m_para.resolution : QStringLiteral("1920x1080 / 30FPS"));
	ui->bitrate->setText(filled ? m_para.bitrate : QStringLiteral("2500 Knps"));
	ui->keyframeInterval->setText(filled ? m_para.keyFrameInterval : QStringLiteral("25"));
}

void B2BResolutionGuideItem::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() == QEvent::LanguageChange)
		retranslate();
}

void B2BResolutionGuideItem::setItemInfo(const B2BResolutionPara &para, ResolutionGuidePage *page)
{
	// Stored before reloadIcon runs, because that method takes the service name and the icon path
	// from m_para.
	m_para = para;
	// The thumbnail may not exist yet when the row is filled. The queued connection reloads the
	// icon from the event loop after the page reports a finished download.
	if (page)
		connect(page, &ResolutionGuidePage::downloadThumbnailFinish, this, &B2BResolutionGuideItem::reloadIcon,
			Qt::QueuedConnection);
	reloadIcon();
	ui->templateName->setText(para.templateName);
	ui->output_FPS->setText(para.resolution);
	ui->bitrate->setText(para.bitrate);
	ui->keyframeInterval->setText(para.keyFrameInterval);
	// The click handler reads this property when it fires. A preset "Main" with "1920x1080",
	// "6000" and "2" is reported as "Main:1920x1080:6000:2".
	ui->ResolutionApplyBtn->setProperty(
		"link", QStringList{para.templateName, para.resolution, para.bitrate, para.keyFrameInterval}.join(
				QLatin1Char(':')));
	connect(ui->ResolutionApplyBtn, &QPushButton::clicked, this,
		[this] { emit sigResolutionSelected(ui->ResolutionApplyBtn->property("link").toString()); });
}

void B2BResolutionGuideItem::reloadIcon()
{
	// The platform's tag icon is the starting value and stays if neither test below finds a file.
	// An iconPath that is itself an existing file wins; otherwise it is tried as a name inside the
	// policy library.
	QString path = getPlatformImageFromName(m_para.serviceName, TagIcon, QString(), QStringLiteral(".*profile"));
	if (!m_para.iconPath.isEmpty() && QFileInfo(m_para.iconPath).isFile()) {
		path = m_para.iconPath;
	} else if (!m_para.iconPath.isEmpty()) {
		// A name from the service: only a file inside the policy library.
		const QString candidate = ResolutionGuideItem::libraryIconPath(m_para.iconPath);
		if (!candidate.isEmpty()) {
			log_info(true, k_module, __FILE__, __LINE__, "use sync server path ! path is %s",
				 candidate.toUtf8().constData());
			path = candidate;
		}
	}
	m_iconPath = path;
	ui->PlatformIcon->setPixmap(path, QSize(34, 34), true);
}

void B2BResolutionGuideItem::setItemEnabled(bool enabled)
{
	ui->MiddleFrame->setEnabled(enabled);
}
