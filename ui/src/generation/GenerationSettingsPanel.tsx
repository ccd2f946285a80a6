// The generation form: game version, loader, mod details and the prompt, with the main button.
import { useState } from 'react';
import { BookOpen, ChevronDown, ChevronRight, Sparkles, Wand2, Zap } from 'lucide-react';
import { Button } from '../ui/Button';
import { Field } from '../ui/Field';
import { MAKER_SERVICE_ADDRESS } from '../mod/scaffold';
import { gameVersions, licenseOptions, loaderNames } from '../mod/versions';
import { hasOfficialDocumentation } from '../mod/knowledge';
import { projectAvailability } from '../mod/templates/projectValues';
import { useGeneration, useGenerationState } from './context';
import './GenerationSettingsPanel.css';

export const MIN_PROMPT_LENGTH = 10;

/** Whether the main button may start: not while thinking, and only with a prompt of ten characters or more. */
export function canGenerate(prompt: string, thinking: boolean): boolean {
  return !thinking && prompt.length >= MIN_PROMPT_LENGTH;
}

export function GenerationSettingsPanel() {
  const generation = useGeneration();
  const { openDialog } = generation.port;
  const prompt = useGenerationState((s) => s.prompt);
  const version = useGenerationState((s) => s.gameVersion);
  const loader = useGenerationState((s) => s.loader);
  const details = useGenerationState((s) => s.details);
  const hasMod = useGenerationState((s) => s.mod !== null);
  const status = useGenerationState((s) => s.generationStatus);
  const percent = useGenerationState((s) => s.progressPercent);
  const improving = useGenerationState((s) => s.improvingPrompt);
  const [detailsOpen, setDetailsOpen] = useState(false);
  const thinking = status === 'THINKING';
  const documented = hasOfficialDocumentation(version, loader);
  const availability = projectAvailability(version, loader);
  const setDetail = generation.setDetail;

  return (
    <aside className="gen-panel custom-scrollbar" data-testid="generation-panel">
      <header className="gen-panel__header">
        <h2 className="gen-panel__title">{hasMod ? 'Atualizar Mod' : 'Configuração'}</h2>
        <Button size="sm" variant="ghost" icon={<BookOpen size={14} />} onClick={() => openDialog('referenceCode')}>
          Conhecimento
        </Button>
      </header>

      <Field label="Versão do Minecraft">
        <select
          value={version}
          onChange={(event) => generation.chooseGameVersion(event.target.value)}
          data-testid="gen-version"
        >
          {gameVersions.map((entry) => (
            <option key={entry} value={entry}>
              {hasOfficialDocumentation(entry, loader) ? `${entry} ⚡` : entry}
            </option>
          ))}
        </select>
      </Field>

      <div className="gen-panel__group" role="group" aria-labelledby="gen-panel-loader">
        <span className="gen-panel__group-label" id="gen-panel-loader">
          Mod Loader
        </span>
        <div className="gen-panel__loaders">
          {loaderNames.map((entry) => (
            <Button
              key={entry}
              size="sm"
              className={`gen-panel__loader gen-panel__loader--${entry.toLowerCase()}${
                loader === entry ? ' gen-panel__loader--selected' : ''
              }`}
              aria-pressed={loader === entry}
              onClick={() => void generation.chooseLoader(entry)}
            >
              {entry}
              {loader === entry && hasOfficialDocumentation(version, entry) && <Zap size={12} />}
            </Button>
          ))}
        </div>
      </div>

      {!availability.available && (
        <p className="gen-panel__unavailable" role="alert" data-testid="gen-unavailable">
          {availability.message}
        </p>
      )}

      {documented ? (
        <div className="gen-panel__doc gen-panel__doc--active">
          <p className="gen-panel__doc-title">
            Knowledge Base Ativa <span className="gen-panel__badge">PRO</span>
          </p>
          <p className="gen-panel__doc-text">
            Documentação avançada para {loader} {version}
          </p>
          <div className="gen-panel__tags">
            {['Itens', 'Blocos', 'Receitas', 'DataGen'].map((tag) => (
              <span key={tag} className="gen-panel__tag">
                {tag}
              </span>
            ))}
          </div>
        </div>
      ) : (
        <div className="gen-panel__doc">
          <p className="gen-panel__doc-title">Modo Padrão</p>
          <p className="gen-panel__doc-text">
            Conhecimento genérico. Para melhores resultados, use Fabric 1.21.11 ou NeoForge 1.21/1.21.1
          </p>
        </div>
      )}

      {!hasMod && (
        <div className="gen-panel__details">
          <Button
            variant="item"
            className="gen-panel__details-toggle"
            aria-expanded={detailsOpen}
            icon={detailsOpen ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
            onClick={() => setDetailsOpen((open) => !open)}
          >
            Detalhes do Mod
          </Button>
          {detailsOpen && (
            <div className="gen-panel__details-body">
              <Field label="Nome do Mod">
                <input
                  value={details.name}
                  placeholder="Ex: Super Tools"
                  onChange={(e) => setDetail('name', e.target.value)}
                />
              </Field>
              <Field label="Seu Nome">
                <input
                  value={details.author}
                  placeholder="Seu Nick"
                  onChange={(e) => setDetail('author', e.target.value)}
                />
              </Field>
              <Field label="Licença">
                <select value={details.license} onChange={(e) => setDetail('license', e.target.value)}>
                  {licenseOptions.map((entry) => (
                    <option key={entry} value={entry}>
                      {entry}
                    </option>
                  ))}
                </select>
              </Field>
              <Field label="Website / Homepage" hint={`Se deixar vazio, será usado: ${MAKER_SERVICE_ADDRESS}`}>
                <input
                  value={details.website}
                  placeholder="https://meusite.com"
                  onChange={(e) => setDetail('website', e.target.value)}
                />
              </Field>
              <Field
                label="Descrição Personalizada"
                hint="Se deixar vazio, será usada uma descrição padrão automaticamente."
              >
                <textarea
                  value={details.description}
                  placeholder="Descreva seu mod..."
                  onChange={(e) => setDetail('description', e.target.value)}
                />
              </Field>
              <Field label="Dependências">
                <input
                  value={details.dependencies}
                  placeholder="Ex: fabric-api, geckolib"
                  onChange={(e) => setDetail('dependencies', e.target.value)}
                />
              </Field>
              <Field label="Ícone (.png)">
                {(control) => (
                  <span className="gen-panel__file">
                    {details.icon ? details.icon.name : 'Clique para enviar...'}
                    <input
                      id={control.id}
                      aria-describedby={control['aria-describedby']}
                      type="file"
                      accept="image/png"
                      onChange={(e) => setDetail('icon', e.target.files?.[0] ?? null)}
                    />
                  </span>
                )}
              </Field>
            </div>
          )}
        </div>
      )}

      <Field
        className="gen-panel__prompt"
        label={
          <span className="gen-panel__prompt-label">
            {hasMod ? 'O que deseja alterar?' : 'Descreva seu Mod'}
            {!hasMod && (
              <span className="gen-panel__prompt-tools">
                <Button
                  size="sm"
                  variant="ghost"
                  icon={<Wand2 size={13} />}
                  disabled={improving || prompt.length === 0 || thinking}
                  onClick={() => void generation.improvePrompt()}
                  data-testid="gen-improve"
                >
                  Melhorar
                </Button>
                <span className="gen-panel__counter" data-testid="gen-counter">
                  {prompt.length}/{MIN_PROMPT_LENGTH}
                </span>
              </span>
            )}
          </span>
        }
        hint={
          prompt.length > 0 && prompt.length < MIN_PROMPT_LENGTH ? (
            <span className="gen-panel__hint" data-testid="gen-hint">
              Descreva pelo menos {MIN_PROMPT_LENGTH} caracteres para continuar.
            </span>
          ) : undefined
        }
      >
        <textarea
          value={prompt}
          disabled={thinking}
          placeholder={
            hasMod
              ? 'Ex: Mude a cor da picareta para azul, adicione uma espada de esmeralda...'
              : 'Ex: Uma picareta de obsidiana que nunca quebra e minera 3x mais rápido...'
          }
          onChange={(e) => generation.setPrompt(e.target.value)}
          data-testid="gen-prompt"
        />
      </Field>

      <Button
        variant="primary"
        icon={<Sparkles size={15} />}
        disabled={!canGenerate(prompt, thinking)}
        onClick={() => void generation.generate()}
        data-testid="gen-submit"
      >
        {thinking ? (hasMod ? 'Atualizando...' : 'Criando Mod...') : hasMod ? 'Aplicar Alterações' : 'Gerar Mod'}
      </Button>
      {thinking && (
        <div className="gen-panel__progress" aria-label={`${percent}%`}>
          <div className="gen-panel__progress-bar" style={{ width: `${percent}%` }} />
          <span>{percent}%</span>
        </div>
      )}
    </aside>
  );
}
