/*
 * Paints round colour buttons and fills two rows with them. The constructor builds the preset row
 * at once; the recent row stays hidden until LoadRecentColors finds saved colours and passes each
 * slot to addCustomColor. The setters store a button's colour and mark, and paintEvent turns them
 * into circles.
 */
#include "ColorSelectNew.h"
#include "ui_ColorSelectNew.h"

#include <libwidgetkit/VTOStyle.h>

#include <obs.hpp>

#include <QColor>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int k_color_select_count = 8;

} // namespace

ColorButton::ColorButton(QWidget *parent) : QPushButton(parent)
{
	setObjectName(QStringLiteral("ColorButton"));
	QSizePolicy policy = sizePolicy();
	// A hidden button still takes its space, so the recent row keeps its width for slots without a
	// colour.
	policy.setRetainSizeWhenHidden(true);
	setSizePolicy(policy);
}

void ColorButton::SetColor(const QString &color_)
{
	color = color_;
}

void ColorButton::SetSelected(bool selected_)
{
	selected = selected_;
	update();
}

void ColorButton::paintEvent(QPaintEvent *)
{
	if (!isVisible())
		return;
	QPainter painter(this);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.setPen(Qt::NoPen);
	const int h = height();
	// Half the height serves for x as well as y, so the circle sits at the left end: a height of
	// 24 gives (12, 12), where the selection ring just fits.
	const QPointF centre(h / 2, h / 2);
	if (selected) {
		// Each disc covers the middle of the one before, so the order matters: radii 12 and 11
		// leave a thin grey ring, then come a dark gap, a white rim and the colour.
		painter.setBrush(QColor(0xba, 0xba, 0xba));
		painter.drawEllipse(centre, 12, 12);
		painter.setBrush(QColor(0x2d, 0x2d, 0x2d));
		painter.drawEllipse(centre, 11, 11);
	}
	painter.setBrush(Qt::white);
	painter.drawEllipse(centre, 9, 9);
	painter.setBrush(QColor(color));
	painter.drawEllipse(centre, 8, 8);
}

ColorSelectNew::ColorSelectNew(QWidget *parent) : QFrame(parent), ui(new Ui::ColorSelectNew)
{
	ui->setupUi(this);
	vto_add_css(this, {QStringLiteral("ColorSelect")});
	{
		// The form's sheet was set before the rows existed; replaced later,
		// Qt keeps the first look on the unshaped recent row. Set anew,
		// the whole sheet reaches every row.
		const QString sheet = styleSheet();
		setStyleSheet(QString());
		setStyleSheet(sheet);
	}
	ui->recentColorWidget->hide();
	ui->recentWidgetLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	for (int i = 1; i <= k_color_select_count; ++i) {
		auto *button = new ColorButton(ui->presetFrame);
		button->setObjectName(QStringLiteral("preset%1").arg(i));
		// A preset carries its number here, a recent button its colour text; the preset's own
		// colour is not set yet.
		button->setProperty("bgColor", i);
		ui->horizontalLayout->addWidget(button);
	}
}

ColorSelectNew::~ColorSelectNew()
{
	delete ui;
}

void ColorSelectNew::LoadRecentColors(obs_data_t *settings)
{
	OBSDataArrayAutoRelease order = settings ? obs_data_get_array(settings, "color-order") : nullptr;
	const size_t count = order ? obs_data_array_count(order) : 0;
	if (count == 0) {
		ui->recentColorWidget->hide();
		return;
	}
	// Runs over all eight slots, not over count: three saved colours give three visible buttons
	// and five hidden ones, and a ninth is ignored.
	for (size_t i = 0; i < k_color_select_count; ++i) {
		QString color;
		if (i < count) {
			OBSDataAutoRelease entry = obs_data_array_item(order, i);
			color = QString::fromUtf8(obs_data_get_string(entry, "color"));
		}
		addCustomColor(color, int(i) + 1);
	}
	ui->recentColorWidget->show();
}

void ColorSelectNew::addCustomColor(const QString &color, int number)
{
	auto *button = new ColorButton(ui->recentColorWidget);
	ui->recentWidgetLayout->addWidget(button);
	if (color.isEmpty()) {
		const QString transparent = QColor(Qt::transparent).name();
		button->SetColor(transparent);
		button->setProperty("bgColor", transparent);
		button->hide();
		return;
	}
	button->SetColor(QColor(color).name());
	button->setProperty("bgColor", color);
	button->setObjectName(QStringLiteral("custom%1").arg(number));
}

void ColorSelectNew::mousePressEvent(QMouseEvent *event)
{
	event->accept();
}
