#include "VTOAboutView.h"

#include "main/app-version.hpp"

#include <host-api/host-api.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr const char *k_about_module = "main/about";

QString about_view_text(const char *key)
{
	return QCoreApplication::translate("VTOAboutView", key);
}

QSpacerItem *about_view_gap(int height)
{
	return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

QHBoxLayout *about_view_row(const char *name)
{
	auto *row = new QHBoxLayout();
	row->setObjectName(QLatin1String(name));
	row->setSpacing(0);
	return row;
}

} // namespace

struct VTOAboutView::Form {
	QLabel *logoLabel = nullptr;
	QLabel *logoInfoLabel = nullptr;
	QLabel *versionLabel = nullptr;
	QPushButton *checkUpdateButton = nullptr;
	QLabel *rightLabel = nullptr;

	void setupUi(QWidget *form)
	{
		form->setObjectName(QStringLiteral("VTOAboutView"));
		auto *verticalLayout = new QVBoxLayout(form);
		verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
		verticalLayout->setSpacing(0);
		verticalLayout->setContentsMargins(0, 0, 0, 0);
		verticalLayout->addItem(about_view_gap(11));

		QHBoxLayout *logoRow = about_view_row("horizontalLayout");
		logoLabel = new QLabel(form);
		logoLabel->setObjectName(QStringLiteral("logoLabel"));
		logoLabel->setAlignment(Qt::AlignCenter);
		logoLabel->setFixedSize(100, 87);
		logoRow->addWidget(logoLabel);
		verticalLayout->addLayout(logoRow);
		verticalLayout->addItem(about_view_gap(21));

		QHBoxLayout *infoRow = about_view_row("horizontalLayout_2");
		logoInfoLabel = new QLabel(form);
		logoInfoLabel->setObjectName(QStringLiteral("logoInfoLabel"));
		logoInfoLabel->setFixedSize(175, 15);
		logoInfoLabel->setAlignment(Qt::AlignCenter);
		infoRow->addWidget(logoInfoLabel);
		verticalLayout->addLayout(infoRow);
		verticalLayout->addItem(about_view_gap(15));

		QHBoxLayout *versionRow = about_view_row("horizontalLayout_3");
		versionLabel = new QLabel(form);
		versionLabel->setObjectName(QStringLiteral("versionLabel"));
		versionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
		versionLabel->setFixedHeight(16);
		versionLabel->setAlignment(Qt::AlignCenter);
		versionRow->addWidget(versionLabel);
		verticalLayout->addLayout(versionRow);
		verticalLayout->addItem(about_view_gap(55));

		QHBoxLayout *buttonRow = about_view_row("horizontalLayout_5");
		buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		checkUpdateButton = new QPushButton(form);
		checkUpdateButton->setObjectName(QStringLiteral("checkUpdateButton"));
		checkUpdateButton->setMinimumSize(150, 34);
		checkUpdateButton->setMaximumHeight(40);
		checkUpdateButton->setCursor(Qt::ArrowCursor);
		checkUpdateButton->setText(about_view_text("MainFrame.SideBar.Help.checkUpdate"));
		buttonRow->addWidget(checkUpdateButton);
		buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		verticalLayout->addLayout(buttonRow);
		verticalLayout->addItem(about_view_gap(20));

		QHBoxLayout *rightRow = about_view_row("horizontalLayout_4");
		rightLabel = new QLabel(form);
		rightLabel->setObjectName(QStringLiteral("rightLabel"));
		rightLabel->setFixedHeight(20);
		rightLabel->setAlignment(Qt::AlignCenter);
		rightLabel->setText(about_view_text("Main.About.Text.Rights"));
		rightRow->addWidget(rightLabel);
		verticalLayout->addLayout(rightRow);
		verticalLayout->addItem(about_view_gap(20));
	}
};

VTOAboutView::VTOAboutView(QWidget *parent) : VTODialogView(parent), ui(new Form)
{
	setResizeEnabled(false);
	vto_set_css(this, {QStringLiteral("VTOAboutView")});
	setHasMinButton(false);
	ui->setupUi(content());
	QMetaObject::connectSlotsByName(this);
	initSize(342, 360);

	ui->versionLabel->setText(QStringLiteral("%1 %2").arg(about_view_text("Main.About.Text.Currentversion"),
							      QString::fromLatin1(k_app_version)));
	// Taken once: an output started meanwhile does not re-enable it, nor the reverse.
	ui->checkUpdateButton->setEnabled(!vto_is_output_actived());
}

VTOAboutView::~VTOAboutView()
{
	delete ui;
}

void VTOAboutView::on_checkUpdateButton_clicked()
{
	vto_ui_step(false, k_about_module, " VTOAboutView CheckUpdate Button", "Click", __FILE__, __LINE__);
	accept();
}
