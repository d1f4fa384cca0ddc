/*
 * Makes a beam from the rectangle tool's box, gives it a black hatch and returns it after
 * confirmation in the property dialog.
 */
#include "symbols/tools/create_liang.h"

#include "symbols/entities/beam.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

namespace {

// Black large confetti on white.
constexpr std::int32_t kBeamHatch = 37;

}  // namespace

static const TSymbolToolRegistrar registrar(CmdCreateLiang,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateLiang); });

CCreateLiang::CCreateLiang() = default;

CCreateLiang::~CCreateLiang() = default;

std::unique_ptr<CEntity> CCreateLiang::BuildEntity(TDrawMode& view, Tpmtgra* drawing, int modifier,
                                                   TPosition2D& point)
{
    const std::unique_ptr<CEntity> corners = CCreateRect::BuildEntity(view, drawing, modifier, point);
    const auto* box = dynamic_cast<const CRectangle*>(corners.get());
    if (!box)
        return nullptr;
    auto beam = std::make_unique<CLiang>(*box);
    // Hatch and colour are set before the dialog opens, so it shows the beam with them and the
    // user's changes there are not overwritten.
    beam->SetBrushStyle(kBeamHatch);
    beam->SetBrushColor(platform::kBlack);
    return ConfirmNewSymbol(std::move(beam));
}
