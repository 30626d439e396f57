#pragma once
// The frame's menu commands open windows through these. Each builds a new
// window of its class (setting the class's global reference) and returns it;
// the frame then shows it maximised and active. Null means "not available".

class TChildForm;

TChildForm* OpenFormTemplate();
TChildForm* OpenFormSerajaCarta();
TChildForm* OpenFormCveta();
TChildForm* OpenFormCifra();
TChildForm* OpenFormFigura();
TChildForm* OpenFormImocii();
TChildForm* OpenFormStatistica();
TChildForm* OpenFormDnevnik();
