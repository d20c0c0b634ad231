#pragma once

// Opens the browse window in its particle-system mode.
void OpenParticleSystemBrowser();
