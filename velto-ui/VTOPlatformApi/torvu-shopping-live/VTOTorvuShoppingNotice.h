#pragma once
// The service's precaution notice: its page and one Confirm button. The
// caller reads exec(): 1 when confirmed, 0 when closed otherwise.

#include <libwidgetkit/VTODialogView.h>

#include <QPointer>
#include <QString>

#include <memory>

class VTOTorvuShoppingNotice : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOTorvuShoppingNotice(QWidget *parent = nullptr);
	~VTOTorvuShoppingNotice() override;

	// Makes the notice page in cefBackView.
	void setURL(const QString &url);
	// The page, null before setURL.
	QWidget *page() const { return m_page; }

public slots:
	void on_closeButton_clicked();

private:
	struct Form;

	std::unique_ptr<Form> ui;
	QPointer<QWidget> m_page;
};
