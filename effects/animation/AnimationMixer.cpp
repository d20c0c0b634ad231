/*
 * Blends the clips of a linked list of weight channels into one pose per object. The weight file
 * gives a table of parts by template objects, and a channel's part picks the row that scales it.
 * Tick must run before EvaluateObject, because it updates the weights and clip times that
 * evaluation reads; the time passed to EvaluateObject is ignored. Read and Write carry the
 * template, the weight file name and the channels, while the weights themselves come from the file
 * again on construction.
 */
#include "effects/animation/AnimationMixer.h"

#include "effects/animation/BlendQueue.h"
#include "effects/animation/ChunkElements.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyTransform.h"

#include "foundation/LogChannels.h"
#include "foundation/TextScript.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr std::size_t kMaxNameList = 4095;
constexpr std::size_t kMaxWeightFileName = 511;

void AppendBounded(std::string& list, const std::string& text)
{
    // Cuts the text so that the list stays within kMaxNameList: with 4090 characters held, only 5
    // more are taken. Once the list is full nothing is added.
    list += text.substr(0, kMaxNameList - std::min(list.size(), kMaxNameList));
}

} // namespace

// Both arguments must be non-null. The template is used at once, for the description and for the
// object count that sizes each weight row.
AnimationMixer::AnimationMixer(AnimationClip* templateClip, const char* weightFileName)
    : template_(templateClip), weightFileName_(weightFileName)
{
    char description[256];
    std::snprintf(description, sizeof description, "AnimationMixer with template %s", template_->GetString(0));
    description_ = description;
    ReadWeightFile();
}

AnimationMixer::~AnimationMixer()
{
    // The next pointer is saved first, since it can't be read once the channel is deleted.
    while (channels_) {
        WeightChannel* next = channels_->next;
        delete channels_;
        channels_ = next;
    }
}

void AnimationMixer::ReadWeightFile()
{
    const char* fileName = weightFileName_.c_str();
    TextScript script(fileName);
    if (!script.IsLoaded())
        FatalError("Can't open file %s", fileName);
    const int objects = template_->GetObjectCount();
    std::string unknownBones;
    while (script.NextSection()) {
        // Each section adds a row of zeros, so a bone it doesn't list has weight 0 in that part.
        // The reference stays valid because no row is added until the next section.
        std::vector<float>& row = weights_.emplace_back(static_cast<std::size_t>(objects), 0.0f);
        while (script.NextLine()) {
            float weight = 0.0f;
            char bone[256] = "";
            script.GetValue(TextScript::kFloat, 0, &weight);
            script.GetValue(TextScript::kText, 1, bone, sizeof bone);
            // Bones are matched by name handle rather than by text. If a bone is listed twice in a
            // section, the later weight replaces the earlier one.
            const NameHandle id = ObjectNameTable().AddName(bone);
            int j = 0;
            while (j < objects && template_->GetObjectNameId(j) != id)
                ++j;
            if (j < objects)
                row[static_cast<std::size_t>(j)] = weight;
            else
                AppendBounded(unknownBones, bone);
        }
    }
    partCount_ = static_cast<int>(weights_.size());
    if (partCount_ <= 0)
        FatalError("Can't use file %s", fileName);
    if (!unknownBones.empty())
        WarningBox("In file %s is assigned weigth for unknown bones\n(%s)", fileName, unknownBones.c_str());

    std::string badSums;
    // The parts should share out each object completely. Weights of 0.5 and 0.5 pass, 0.5 and 0.4
    // are reported; an object in no section sums to 0 and is reported too. This only warns, the
    // weights are used as read.
    for (int j = 0; j < objects; ++j) {
        float sum = 0.0f;
        for (const std::vector<float>& row : weights_)
            sum += row[static_cast<std::size_t>(j)];
        if (sum < 0.99f || sum > 1.01f) {
            const char* name = template_->GetObjectName(j);
            AppendBounded(badSums, std::string(name ? name : "") + ", ");
        }
    }
    if (!badSums.empty())
        WarningBox("Some bones in %s have sum weigths in parts diffent as 1.00\n(%s)", fileName, badSums.c_str());
}

AnimationMixer* AnimationMixer::Read(ChunkFile& file, int depth)
{
    AnimationClip* templateClip = ReadClipReference(file, depth + 1);
    char weightFile[kMaxWeightFileName + 1];
    bool ok = ReadTextElement(file, weightFile, kMaxWeightFileName);
    std::uint32_t count = 0;
    // The read stands before "&& ok" so that the element is consumed even when the text failed.
    ok = ReadValueElement(file, count) && ok;
    std::vector<WeightChannel*> channels;
    for (std::uint32_t k = 0; k < count; ++k) {
        WeightChannel* channel = ReadWeightChannel(file, depth + 1);
        if (!channel)
            break;
        channels.push_back(channel);
    }
    // No mixer exists yet to take over the channels, so their clips and the template are released
    // here by hand.
    if (!ok || !templateClip) {
        for (WeightChannel* channel : channels) {
            if (channel->clip)
                channel->clip->Release();
            delete channel;
        }
        if (templateClip)
            templateClip->Release();
        return nullptr;
    }
    auto* mixer = new AnimationMixer(templateClip, weightFile);
    // Appending keeps the order of the file, whereas the Add functions link at the head.
    for (WeightChannel* channel : channels)
        mixer->AppendChannel(channel);
    return mixer;
}

bool AnimationMixer::Write(ChunkFile& file)
{
    AnimationClip::Write(file);
    WriteClipReference(file, template_);
    WriteTextElement(file, weightFileName_.c_str());
    // The count precedes the channels because Read needs it to know how many follow.
    std::uint32_t count = 0;
    for (WeightChannel* c = channels_; c; c = c->next)
        ++count;
    WriteValueElement(file, count);
    for (WeightChannel* c = channels_; c; c = c->next)
        c->Write(file);
    return true;
}

void AnimationMixer::AppendChannel(WeightChannel* channel)
{
    // Walks the links rather than the channels, so an empty list needs no special case.
    WeightChannel** link = &channels_;
    while (*link)
        link = &(*link)->next;
    channel->next = nullptr;
    *link = channel;
}

float AnimationMixer::ObjectWeight(const WeightChannel& channel, int object) const
{
    // A channel whose part has no row contributes nothing.
    if (channel.part < 0 || channel.part >= partCount_)
        return 0.0f;
    return weights_[static_cast<std::size_t>(channel.part)][static_cast<std::size_t>(object)] * channel.factor * channel.weight;
}

void AnimationMixer::EvaluateObject(int i, float, KeyTransform& out) const
{
    out = IdentityKeyTransform;
    BlendQueue queue(out);
    // Clips mixed together often share their key times: each starts from the
    // intervals of the one before.
    KeyIntervals guess;
    float total = 0.0f;
    for (const WeightChannel* c = channels_; c; c = c->next) {
        const float w = ObjectWeight(*c, i);
        // The negated test also rejects a NaN weight. A clip with fewer objects than the template
        // simply doesn't take part for the objects it lacks.
        if (!(w > 0.01f) || !c->clip || i >= c->ClipObjectCount())
            continue;
        total += w;
        // Each clip gets its share of the weight gathered so far: weights 0.6 and 0.2 give 1 and
        // then 0.25. A hold other than -1 freezes the clip at time 0.
        c->clip->EvaluateObjectFrom(i, c->hold == -1 ? c->clipTime : 0.0f, queue.Add(w / total), guess);
    }
    // Fills in with the template's pose at time 0 when the channels weigh too little. With no
    // weight its share is 0.2 / 0.2 = 1, with a total of 0.1 it is 0.2 / 0.3, about 0.67.
    if (total < 0.2f)
        template_->EvaluateObject(i, 0.0f, queue.Add(0.2f / (total + 0.2f)));
    queue.Flush();
}

void AnimationMixer::Tick(float time)
{
    WeightChannel** link = &channels_;
    while (WeightChannel* c = *link) {
        std::uint8_t finished = 0;
        c->Evaluate(time, finished);
        if (finished) {
            *link = c->next;
            // The link already points to the following channel, so the loop goes on without
            // advancing it.
            FreeWeightChannel(c);
            continue;
        }
        c->clipTime = time - c->startTime;
        // Only ramp channels wrap their time into the clip's length; fade envelopes keep the plain
        // time since their start.
        if (c->GetKind() == kWeightRampChannel) {
            const float length = c->clip ? c->clip->GetLength() : 0.0f;
            // Covers a missing clip as well as an empty one, and keeps a zero length out of fmod.
            if (!(length > 0.0f))
                c->clipTime = 0.0f;
            else if (time >= length)
                c->clipTime = std::fmod(c->clipTime, length);
            else if (time < 0.0f)
                c->clipTime = std::fmod(c->clipTime, length) + length;
        }
        link = &c->next;
    }
}
