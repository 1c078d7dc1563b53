#include "screens/shared/target_form.h"

QCoro::Task<bool> showTargetForm(QWidget *, AppContext &, TargetFormInput) { co_return false; }
