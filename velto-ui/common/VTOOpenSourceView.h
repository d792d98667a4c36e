#pragma once
// The open-source licence notices: the page the policy library stores,
// shown in a browser below a title, with a Confirm button.

#include <libwidgetkit/VTODialogView.h>

#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Ui {
struct VTOOpenSourceView {
	QLabel *topTitleLabel = nullptr;
	QWidget *cefBackView = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QLabel *lineView = nullptr;
	QPushButton *confirmButton = nullptr;
	void setupUi(QWidget *content);
};
} // namespace Ui

class VTOOpenSourceView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOOpenSourceView(QWidget *parent = nullptr);
	~VTOOpenSourceView() override;

	// Null when there is no page to show.
	QWidget *browserWidget() const { return browser; }

private slots:
	void on_confirmButton_clicked();

private:
	std::unique_ptr<Ui::VTOOpenSourceView> ui;
	QPointer<QWidget> browser;
};
