/*
 * Builds and drives one row: a push button that holds an icon, a title and a line with time, dot
 * and tip. The constructor lays out the widgets, applies the look of the given kind and leaves the
 * row idle. From then on its owner feeds it through setInfo or the single text setters, and an
 * empty time folds the lower line away. While loading, a timer in each row steps through the
 * spinner images, using one frame counter shared by all rows.
 */
#include "VTOWizardInfoView.h"

#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shared by every row: they all live on the UI thread.
int g_loading_frame = 1;
} // namespace

// The row is a button with layouts inside: the icon on the left, and contentFrame with the title
// line above infoFrame. Time, dot and tip sit together in infoFrame, so hiding that one frame
// removes the whole lower line.
void Ui::VTOWizardInfoView::setupUi(QPushButton *row)
{
	row->resize(866, 226);
	horizontalLayout_2 = new QHBoxLayout(row);
	horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	iconLabel = new QLabel(row);
	iconLabel->setObjectName(QStringLiteral("iconLabel"));
	horizontalLayout_2->addWidget(iconLabel);
	contentFrame = new QFrame(row);
	contentFrame->setObjectName(QStringLiteral("contentFrame"));
	auto *verticalLayout = new QVBoxLayout(contentFrame);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(3);
	verticalLayout->setContentsMargins(0, 0, 0, 0);
	auto *horizontalLayout_3 = new QHBoxLayout();
	horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
	horizontalLayout_3->setSpacing(0);
	horizontalLayout_3->setContentsMargins(-1, 0, -1, 0);
	loading = new QLabel(contentFrame);
	loading->setObjectName(QStringLiteral("loading"));
	loading->setAlignment(Qt::AlignCenter);
	horizontalLayout_3->addWidget(loading);
	infoLabel = new QLabel(contentFrame);
	infoLabel->setObjectName(QStringLiteral("infoLabel"));
	infoLabel->setWordWrap(true);
	infoLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
	horizontalLayout_3->addWidget(infoLabel);
	horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout->addLayout(horizontalLayout_3);
	infoFrame = new QFrame(contentFrame);
	infoFrame->setObjectName(QStringLiteral("infoFrame"));
	// A panel's frame would box the time line and cut its first letter.
	infoFrame->setFrameShape(QFrame::NoFrame);
	auto *horizontalLayout = new QHBoxLayout(infoFrame);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(8);
	horizontalLayout->setContentsMargins(0, 0, 0, 0);
	timeLabel = new QLabel(infoFrame);
	timeLabel->setObjectName(QStringLiteral("timeLabel"));
	horizontalLayout->addWidget(timeLabel);
	pointLabel = new QLabel(infoFrame);
	pointLabel->setObjectName(QStringLiteral("pointLabel"));
	horizontalLayout->addWidget(pointLabel);
	tipLabel = new QLabel(infoFrame);
	tipLabel->setObjectName(QStringLiteral("tipLabel"));
	horizontalLayout->addWidget(tipLabel);
	horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout->addWidget(infoFrame);
	horizontalLayout_2->addWidget(contentFrame, 0, Qt::AlignVCenter);
	retranslateUi(row);
}

void Ui::VTOWizardInfoView::retranslateUi(QPushButton *row)
{
	row->setWindowTitle(QCoreApplication::translate("VTOWizardInfoView", "Frame"));
	loading->setText(QCoreApplication::translate("VTOWizardInfoView", "WizardView.LoadingSchedule"));
	infoLabel->setText(QCoreApplication::translate("VTOWizardInfoView", "no error"));
}

// The order matters: setInfoType and setLoading both use widgets that setupUi creates.
VTOWizardInfoView::VTOWizardInfoView(int type, QWidget *parent)
	: QPushButton(parent), ui(new Ui::VTOWizardInfoView), m_type(type)
{
	ui->setupUi(this);
	setObjectName(QStringLiteral("VTOWizardInfoView"));
	setInfoType(type);
	m_loadingPattern = QStringLiteral(":/resource/images/loading/loading-%1.svg");
	// Also creates the timer, so loadingTimer() is not null once a row is constructed.
	setLoading(false);
	ui->horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
	// Mouse events pass through the texts to the button beneath, so a click on the title counts as
	// a click on the row.
	ui->contentFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
}

VTOWizardInfoView::~VTOWizardInfoView()
{
	// Frees only the struct of pointers; the widgets are children of the row and Qt deletes them
	// with it.
	delete ui;
}

int VTOWizardInfoView::loadingFrame()
{
	return g_loading_frame;
}

// Style sheets pick the look through dynamic properties, and Qt does not restyle a widget when
// such a property changes, hence the flushes at the end. Each case only sets what its kind needs
// and undoes nothing set by another kind.
void VTOWizardInfoView::setInfoType(int type)
{
	const char *iconType = nullptr;
	switch (type) {
	case Alert:
		iconType = "alert";
		ui->timeLabel->hide();
		ui->pointLabel->hide();
		ui->tipLabel->setProperty("type", QStringLiteral("alert"));
		setProperty("notShowHandCursor", true);
		break;
	case Calendar:
		iconType = "calendar";
		ui->tipLabel->setProperty("type", QStringLiteral("calendar"));
		ui->infoLabel->setWordWrap(false);
		setProperty("notShowHandCursor", true);
		break;
	case Blog:
		iconType = "blog";
		// Hidden only until setInfo is given a time, which shows the frame again.
		ui->infoFrame->hide();
		setProperty("showHandCursor", true);
		break;
	case Discord:
		iconType = "que";
		ui->infoFrame->hide();
		setProperty("showHandCursor", true);
		break;
	default:
		// An unknown kind leaves before iconType, still null, is used.
		return;
	}
	ui->iconLabel->setProperty("type", QString::fromLatin1(iconType));
	vto_flush_style(ui->iconLabel);
	vto_flush_style(ui->tipLabel);
	vto_flush_style(this);
}

// The time decides the look: without one the title is disabled and the whole lower line is hidden,
// tip included. An alert never shows its time label, yet its tip appears only when the time passed
// here is not empty.
void VTOWizardInfoView::setInfo(const QString &title, const QString &time, const QString &tip)
{
	ui->infoLabel->setText(title);
	ui->timeLabel->setText(time);
	ui->tipLabel->setText(tip);
	ui->infoLabel->setEnabled(!time.isEmpty());
	ui->infoFrame->setVisible(!time.isEmpty());
}

void VTOWizardInfoView::setTitleText(const QString &text)
{
	ui->infoLabel->setText(text);
}

void VTOWizardInfoView::setTimeText(const QString &text)
{
	ui->timeLabel->setText(text);
}

void VTOWizardInfoView::setTipText(const QString &text)
{
	ui->tipLabel->setText(text);
}

// Turning it on replaces title, time and tip, so real data must be set after it. Turning it off
// only stops the spinner and leaves the loading text until the owner sets another.
void VTOWizardInfoView::setLoading(bool on)
{
	if (!m_loadingTimer) {
		m_loadingTimer = new QTimer(this);
		m_loadingTimer->setInterval(200);
		connect(m_loadingTimer, &QTimer::timeout, this, &VTOWizardInfoView::stepLoading, Qt::QueuedConnection);
	}
	if (!on) {
		m_loadingTimer->stop();
		ui->loading->hide();
		return;
	}
	m_loadingTimer->start();
	setInfo(QStringLiteral("<p style=\"color:#BABABA;\">%1</p>")
			.arg(QCoreApplication::translate("VTOWizardInfoView", "WizardView.LoadingSchedule")),
		QString(), QString());
	ui->loading->show();
}

// Shows the current frame, then advances: after 8 comes 1. At 200 ms a step, one loading row takes
// 1.6 s per turn; two loading at once move the shared counter twice as fast.
void VTOWizardInfoView::stepLoading()
{
	const QString path = m_loadingPattern.arg(g_loading_frame);
	ui->loading->setStyleSheet(QStringLiteral("image:url(%1);").arg(path));
	g_loading_frame = g_loading_frame < 8 ? g_loading_frame + 1 : 1;
}
