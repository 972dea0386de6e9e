// Qt widgets for the headless controls. One factory makes the widget that fits each control
// kind and binds the two both ways:
//   - a user's edit of the widget goes to the control's setter (which fires `changed`);
//   - a click on a button, check box or radio button goes to Control::click();
//   - the control's `updated` refreshes the widget.
// A refresh blocks the widget's own signals, so a model change never echoes back into the
// model. The control must outlive its widget (the application object outlives every window).
//
//   TextBox -> QLineEdit (QPlainTextEdit when multiline)   Label -> QLabel
//   Button -> QPushButton      CheckBox -> QCheckBox        RadioButton -> QRadioButton
//   ComboBox -> QComboBox      ListBox -> QListWidget       CheckedListBox -> QListWidget
//   TrackBar -> QSlider        ProgressBar -> QProgressBar  TabControl -> QTabWidget
//   Panel, Swatch -> QFrame    GroupBox -> QGroupBox
//
// Every widget carries the control's name as its object name; the page widgets of a tab
// control carry their page names.
#pragma once

class QWidget;

namespace trevant::platform {
class Control;
}

namespace trevant::qt {

QWidget* create_control_widget(platform::Control& control, QWidget* parent);

// Sets the widget from its control again (after a reparent, which hides a widget).
void refresh_control_widget(QWidget* widget);

// True for the kinds whose widgets hold other controls (panel, group box, tab control pages).
bool is_container(const platform::Control& control);

}  // namespace trevant::qt
