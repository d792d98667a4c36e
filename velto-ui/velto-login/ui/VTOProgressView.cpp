/*
 * Draws the state of a download and keeps it fresh. setMode sets the text, puts the count back to
 * 0 of 100 and starts a timer; updateProgress stores a new count and draws it at once, and the
 * timer draws the stored count again every 100 ms. The timer stops when the count equals the
 * maximum or the page is hidden, and setMode is the only place that starts it.
 */
#include "VTOProgressView.h"

#include "velto-login/VTOLoginCommon.h"

#include <libwidgetkit/VTOApngLabel.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char *k_loop_animation = ":/resource/images/velto-login/login-loop/2_login_loop.png";
constexpr int k_refresh_interval_ms = 100;

} // namespace

VTOProgressView::VTOProgressView(QWidget *parent) : QWidget(parent)
{
	// The form comes first: the lines below use the labels and the bar it creates.
	buildForm();
	progressBar->setTextVisible(false);

	logoLabel->setFileName(QString::fromLatin1(k_loop_animation), QByteArrayLiteral("APNG"));
	logoLabel->start();

	versionLabel->setText(QStringLiteral("Current Version  ") + appVersionFullText());

	m_refreshTimer.setInterval(k_refresh_interval_ms);
	connect(&m_refreshTimer, &QTimer::timeout, this, &VTOProgressView::refreshProgress);
}

VTOProgressView::~VTOProgressView() = default;

void VTOProgressView::buildForm()
{
	setObjectName(QStringLiteral("VTOProgressView"));
	resize(482, 523);
	setWindowTitle(QCoreApplication::translate("VTOProgressView", "Form"));

	verticalLayout = new QVBoxLayout(this);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(30, 91, 30, 30);

	logoLabel = new VTOApngLabel(this);
	logoLabel->setObjectName(QStringLiteral("logoLabel"));
	logoLabel->setScaledContents(true);
	logoLabel->setText(QStringLiteral("logo"));
	verticalLayout->addWidget(logoLabel, 0, Qt::AlignHCenter);

	verticalLayout->addItem(new QSpacerItem(20, 155, QSizePolicy::Minimum, QSizePolicy::Expanding));

	horizontalLayout = new QHBoxLayout();
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(10);
	progressNumLabel = new QLabel(this);
	progressNumLabel->setObjectName(QStringLiteral("progressNumLabel"));
	progressNumLabel->setText(QStringLiteral("0%"));
	horizontalLayout->addWidget(progressNumLabel);
	progressContent = new QLabel(this);
	progressContent->setObjectName(QStringLiteral("progressContent"));
	progressContent->setText(QCoreApplication::translate("VTOProgressView", "launcher.progress.tips"));
	horizontalLayout->addWidget(progressContent);
	horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	versionLabel = new QLabel(this);
	versionLabel->setObjectName(QStringLiteral("versionLabel"));
	horizontalLayout->addWidget(versionLabel);
	verticalLayout->addLayout(horizontalLayout);

	verticalLayout->addItem(new QSpacerItem(20, 3, QSizePolicy::Minimum, QSizePolicy::Fixed));

	progressBar = new QProgressBar(this);
	progressBar->setObjectName(QStringLiteral("progressBar"));
	progressBar->setValue(0);
	verticalLayout->addWidget(progressBar);
}

void VTOProgressView::setMode(const QString &text, int mode)
{
	m_mode = mode;
	progressContent->setText(text);
	resetProgress();
	m_refreshTimer.start();
}

void VTOProgressView::updateProgress(int currentValue, int maxValue)
{
	// Zero and negative values are dropped here, so m_max stays above 0 and refreshProgress can
	// divide by it.
	if (currentValue <= 0 || maxValue <= 0)
		return;
	// The new maximum must be in place before refreshProgress clamps against it. With 100 still
	// set, 500 of 2000 would draw a full bar next to 25%.
	progressBar->setMaximum(maxValue);
	m_current = currentValue;
	m_max = maxValue;
	refreshProgress();
	if (m_current == m_max)
		m_refreshTimer.stop();
}

void VTOProgressView::updateProgressAndText(const QString &text, int currentValue, int maxValue)
{
	progressContent->setText(text);
	updateProgress(currentValue, maxValue);
}

void VTOProgressView::hideEvent(QHideEvent *event)
{
	// Showing the page again does not restart the timer, but updateProgress still draws the counts
	// it is given.
	m_refreshTimer.stop();
	QWidget::hideEvent(event);
}

void VTOProgressView::resetProgress()
{
	m_current = 0;
	// Stands in until updateProgress brings the real maximum, so a timer tick before that draws 0%
	// instead of dividing by zero.
	m_max = 100;
	progressBar->setMaximum(m_max);
	progressBar->setValue(0);
	progressNumLabel->setText(QStringLiteral("%1%").arg(0));
}

void VTOProgressView::refreshProgress()
{
	// A count above the maximum (a server that understated the size) keeps
	// the bar full instead of letting QProgressBar drop the value.
	progressBar->setValue(std::min(m_current, progressBar->maximum()));
	// Divided as double, since an int division would stay at 0 until the end. The cast cuts the
	// fraction: 2 of 3 gives 66%, and 999 of 1000 still gives 99%.
	const int percent = int(double(m_current) / double(m_max) * 100.0);
	progressNumLabel->setText(QStringLiteral("%1%").arg(percent));
}
