#pragma once

#include <QComboBox>
#include <QListView>

// The popup list of VTOComboBox; style sheets address its items.
class VTOComboBoxListView : public QListView {
	Q_OBJECT

public:
	explicit VTOComboBoxListView(QWidget *parent = nullptr);
	~VTOComboBoxListView() override;
};

// A combo box that ignores the wheel unless it has focus, so scrolling a
// settings page does not change values under the pointer.
class VTOComboBox : public QComboBox {
	Q_OBJECT

public:
	explicit VTOComboBox(QWidget *parent = nullptr);
	~VTOComboBox() override;

	void showPopup() override;
	void hidePopup() override;

signals:
	// True when the list opens, false when it closes.
	void popupShown(bool shown);

protected:
	void changeEvent(QEvent *event) override;
	void wheelEvent(QWheelEvent *event) override;
};
