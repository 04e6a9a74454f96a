#include "fit/FitBlock.h"

#include <utility>

#include "core/DecimalText.h"

#include "fit/FfmpegCommands.h"
#include "fit/FigureNotes.h"
#include "fit/FitReport.h"

namespace quorvel::fit {

FitBlock MakeFitBlock(const FieldTexts& texts, const FitRequest& request) {
    const FieldTextViews views = ViewsOf(texts);
    const ContainerProfile& profile = *request.profile;
    FitFigures figures = ReadFitFigures(views, request.targetBytes);
    // The dialog's audio rate stays the dialog's; a file without sound
    // gets none of it.
    if (request.sourceSound == SourceSound::NONE) figures.audioKbit = 0;

    FitBlock block{};
    block.profile = &profile;
    block.targetGiven = figures.targetGiven;
    block.result = PlanFit(figures, profile, request.marginPercent);
    block.containerPlan = PlanInContainer(figures, profile, block.result);
    block.heading = "Fit in " + std::string(profile.key) + " (" + std::string(profile.label) + "), margin " +
                    ShortestFixedDecimalText(block.result.marginPercent) + " %:";
    block.budget = BudgetLines(block.result, profile, figures.targetGiven);
    block.rate = RateLine(block.result, profile);
    block.plan = PlanLine(block.containerPlan, block.result, profile);
    block.notes = FigureNotes(views, figures.targetGiven);
    if (std::string note = AudioRateNote(block.result, profile); !note.empty())
        block.notes.push_back(std::move(note));
    if (request.sourceSound == SourceSound::NONE)
        block.notes.push_back("The source has no sound: the fit budgets none and the passes write none");
    if (request.commands) {
        if (std::string note = OutputContainerNote(profile, request.output); !note.empty())
            block.notes.push_back(std::move(note));
        block.commands =
            FfmpegCommands(block.result, profile, request.input, request.output, request.sourceSound);
    }
    return block;
}

}  // namespace quorvel::fit
